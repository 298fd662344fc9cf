<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>BatchAddressPlan</name>
    <message>
        <source>子网掩码 %1 无效</source>
        <translation>Subnet mask %1 is not valid</translation>
    </message>
    <message>
        <source>从 %1 起的 %2 个地址超出了子网 %3（子网掩码 %4）</source>
        <translation>%2 addresses from %1 go beyond the subnet %3 (subnet mask %4)</translation>
    </message>
    <message>
        <source>地址 %1 至 %2 包含子网的网络地址 %3 或广播地址 %4</source>
        <translation>The addresses %1 to %2 include the subnet&apos;s network address %3 or broadcast address %4</translation>
    </message>
    <message>
        <source>默认网关 %1 不在子网 %2（子网掩码 %3）内</source>
        <translation>Default gateway %1 is not in the subnet %2 (subnet mask %3)</translation>
    </message>
</context>
<context>
    <name>CBatchAddressDlg</name>
    <message>
        <source>自动获取</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>共 %1 个模块</source>
        <translation>%1 modules</translation>
    </message>
    <message>
        <source>，%1 个新地址已被其他模块使用</source>
        <translation>, %1 new addresses already used by other modules</translation>
    </message>
    <message>
        <source>IP地址冲突：与 %1 相同</source>
        <translation>IP address conflict: same as %1</translation>
    </message>
    <message>
        <source>起始编号须为 0 至 %1 之间的整数</source>
        <translation>The first number must be an integer from 0 to %1</translation>
    </message>
</context>
<context>
    <name>CDataExchange</name>
    <message>
        <source>请输入一个 %1 至 %2 之间的整数。</source>
        <translation>Enter an integer from %1 to %2.</translation>
    </message>
    <message>
        <source>输入的字符请不要多于 %1 个。</source>
        <translation>Enter no more than %1 characters.</translation>
    </message>
</context>
<context>
    <name>CDeviceDlg</name>
    <message>
        <source>网络参数设置 - </source>
        <translation>Network settings - </translation>
    </message>
    <message>
        <source>IP地址 %1 已被模块 %2 使用，确定要修改吗？</source>
        <translation>IP address %1 is used by module %2. Change it anyway?</translation>
    </message>
    <message>
        <source>默认网关 %1 不在 IP地址 %2（子网掩码 %3）的网段内，确定要修改吗？</source>
        <translation>Default gateway %1 is not in the subnet of IP address %2 (subnet mask %3). Change it anyway?</translation>
    </message>
    <message>
        <source>无法打开浏览器：%1</source>
        <translation>Cannot open the browser: %1</translation>
    </message>
</context>
<context>
    <name>CHistoryDlg</name>
    <message>
        <source>无法读取历史记录 %1：%2</source>
        <translation>Cannot read the history %1: %2</translation>
    </message>
    <message>
        <source>共 %1 条记录（%2）</source>
        <translation>%1 records (%2)</translation>
    </message>
</context>
<context>
    <name>CIPAddressCtrl</name>
    <message>
        <source>%1 不是有效项。请指定一个介于 0 和 255 之间的值。</source>
        <translation>%1 is not a valid entry. Specify a value from 0 to 255.</translation>
    </message>
</context>
<context>
    <name>CKeptPlan</name>
    <message>
        <source>模块名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>IP地址</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>子网掩码</source>
        <translation>Mask</translation>
    </message>
    <message>
        <source>默认网关</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>%1 %2（计划 %3）</source>
        <translation>%1 %2 (planned %3)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>CMainWnd</name>
    <message>
        <source>筛选 (Ctrl+F)</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>正在扫描%1</source>
        <translation>Scanning %1</translation>
    </message>
    <message>
        <source>扫描完成</source>
        <translation>Scan done</translation>
    </message>
    <message>
        <source>显示 %1 / %2</source>
        <translation>Shown %1 / %2</translation>
    </message>
    <message>
        <source>已选择:%1</source>
        <translation>Selected: %1</translation>
    </message>
    <message>
        <source>未应答:%1</source>
        <translation>Silent: %1</translation>
    </message>
    <message>
        <source>已发现:%1</source>
        <translation>Found: %1</translation>
    </message>
    <message>
        <source>  冲突:%1</source>
        <translation>  Conflicts: %1</translation>
    </message>
    <message>
        <source>…</source>
        <translation>…</translation>
    </message>
    <message>
        <source>IP地址冲突：与 %1 相同</source>
        <translation>IP address conflict: same as %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>不在接口 %1 的网段内，网页可能无法打开</source>
        <translation>Not in the subnet of interface %1; its web page may not open</translation>
    </message>
    <message>
        <source>未应答，最后应答时间：%1</source>
        <translation>Silent; last answer at %1</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>导出列表…</source>
        <translation>Export list…</translation>
    </message>
    <message>
        <source>批量设置地址…</source>
        <translation>Set addresses…</translation>
    </message>
    <message>
        <source>导入计划…</source>
        <translation>Import plan…</translation>
    </message>
    <message>
        <source>升级报告…</source>
        <translation>Update report…</translation>
    </message>
    <message>
        <source>导出列表</source>
        <translation>Export list</translation>
    </message>
    <message>
        <source>设备列表</source>
        <translation>Device list</translation>
    </message>
    <message>
        <source>  不符:%1</source>
        <translation>  Off plan:%1</translation>
    </message>
    <message>
        <source>与计划不符：%1</source>
        <translation>Not as planned: %1</translation>
    </message>
    <message>
        <source>未找到此模块</source>
        <translation>module not found</translation>
    </message>
    <message>
        <source>清除计划</source>
        <translation>Clear plan</translation>
    </message>
    <message>
        <source>无法保存计划 %1，下次启动时不再标记与计划不符的设备</source>
        <translation>Cannot keep the plan in %1; the next start will not mark modules that differ from it</translation>
    </message>
</context>
<context>
    <name>CPlantDlg</name>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>自动获取</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>不变</source>
        <translation>Same</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>缺失</source>
        <translation>Missing</translation>
    </message>
    <message>
        <source>未列出</source>
        <translation>Unlisted</translation>
    </message>
    <message>
        <source>计划有 %1 处错误，不能执行：</source>
        <translation>The plan has %1 errors and cannot be applied:</translation>
    </message>
    <message>
        <source>第 %1 行：%2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>……</source>
        <translation>…</translation>
    </message>
    <message>
        <source>不变 %1，修改 %2，缺失 %3，未列出 %4</source>
        <translation>Unchanged %1, change %2, missing %3, unlisted %4</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>已发送 %1 个模块的设置，正在扫描验证…</source>
        <translation>Settings sent to %1 modules; scanning to verify…</translation>
    </message>
    <message>
        <source>已发送</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>已生效</source>
        <translation>Applied</translation>
    </message>
    <message>
        <source>未生效</source>
        <translation>Not set</translation>
    </message>
    <message>
        <source>已生效 %1，未生效 %2</source>
        <translation>Applied %1, not applied %2</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>可由 %1 替换：%2</source>
        <translation>Replaceable by %1: %2</translation>
    </message>
    <message>
        <source>第 %1 行：%2 缺失，可由 %3 替换</source>
        <translation>Line %1: %2 is missing; %3 can replace it</translation>
    </message>
    <message>
        <source>第 %1 行：%2 缺失，%3 也可替换另一缺失的模块，未自动选择</source>
        <translation>Line %1: %2 is missing; %3 could replace another missing module too, so none was chosen</translation>
    </message>
    <message>
        <source>第 %1 行：%2 缺失，%3 个同型号的模块可替换（%4），未自动选择</source>
        <translation>Line %1: %2 is missing; %3 modules of its model could replace it (%4), so none was chosen</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>【%1】</source>
        <translation>[%1]</translation>
    </message>
    <message>
        <source>%1 %2%3，网关 %4</source>
        <translation>%1 %2%3, gateway %4</translation>
    </message>
    <message>
        <source>静态设置</source>
        <translation>Static</translation>
    </message>
    <message>
        <source>模块 %1 的默认网关 %2 不在子网 %3 内</source>
        <translation>module %1: default gateway %2 is not in subnet %3</translation>
    </message>
</context>
<context>
    <name>CUpdateDlg</name>
    <message>
        <source>固件更新文件 (*.bin)</source>
        <translation>Firmware update files (*.bin)</translation>
    </message>
</context>
<context>
    <name>CUpdateReport</name>
    <message>
        <source>升级完成</source>
        <translation>Updated</translation>
    </message>
    <message>
        <source>升级失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>超时</source>
        <translation>Timed out</translation>
    </message>
    <message>
        <source>不适用</source>
        <translation>Not applicable</translation>
    </message>
    <message>
        <source>已是最新</source>
        <translation>Up to date</translation>
    </message>
    <message>
        <source>版本较新</source>
        <translation>Newer</translation>
    </message>
    <message>
        <source>已跳过</source>
        <translation>Skipped</translation>
    </message>
    <message>
        <source>升级中</source>
        <translation>Updating</translation>
    </message>
    <message>
        <source>升级完成 %1 · 升级中 %2 · 升级失败 %3 · 超时 %4 · 不适用 %5</source>
        <translation>Updated %1 · updating %2 · failed %3 · timed out %4 · not applicable %5</translation>
    </message>
    <message>
        <source> · 无需升级 %1</source>
        <translation> · up to date %1</translation>
    </message>
    <message>
        <source> · 已跳过 %1</source>
        <translation> · skipped %1</translation>
    </message>
    <message>
        <source>未列出的设备</source>
        <translation>Unlisted module</translation>
    </message>
    <message>
        <source>未提供</source>
        <translation>Not given</translation>
    </message>
    <message>
        <source>待确认</source>
        <translation>Confirming</translation>
    </message>
    <message>
        <source>未确认</source>
        <translation>Unconfirmed</translation>
    </message>
    <message>
        <source>重启后仍为 %1</source>
        <translation>Still %1 after its restart</translation>
    </message>
    <message>
        <source> · 待确认 %1</source>
        <translation> · confirming %1</translation>
    </message>
    <message>
        <source> · 未确认 %1</source>
        <translation> · unconfirmed %1</translation>
    </message>
</context>
<context>
    <name>CUpdateReportWnd</name>
    <message>
        <source>导出报告…</source>
        <translation>Export report…</translation>
    </message>
    <message>
        <source>重试失败的设备</source>
        <translation>Retry failed modules</translation>
    </message>
    <message>
        <source>历史记录…</source>
        <translation>History…</translation>
    </message>
    <message>
        <source>升级报告</source>
        <translation>Update report</translation>
    </message>
    <message>
        <source>导出升级报告</source>
        <translation>Export update report</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>升级报告 - 任务 %1</source>
        <translation>Update report - campaign %1</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>固件版本</source>
        <translation>Firmware version</translation>
    </message>
    <message>
        <source>固件SHA-256</source>
        <translation>Firmware SHA-256</translation>
    </message>
</context>
<context>
    <name>CampaignFields</name>
    <message>
        <source>同时升级数须为 1 至 %1 之间的整数，或留空</source>
        <translation>Parallel updates must be an integer from 1 to %1, or empty</translation>
    </message>
    <message>
        <source>重试次数须为 0 至 %1 之间的整数，或留空</source>
        <translation>Retries must be an integer from 0 to %1, or empty</translation>
    </message>
    <message>
        <source>失败上限须为正整数（如 5）或百分比（如 10%），或留空</source>
        <translation>Failure limit must be a positive integer (such as 5) or a percentage (such as 10%), or empty</translation>
    </message>
    <message>
        <source>先行升级数须为 1 至 %1 之间的整数，或留空</source>
        <translation>Canary modules must be an integer from 1 to %1, or empty</translation>
    </message>
    <message>
        <source>观察秒数须为 0 至 %1 之间的整数，且须先填先行升级数，或留空</source>
        <translation>Hold seconds must be an integer from 0 to %1, with canary modules given, or empty</translation>
    </message>
    <message>
        <source>确认超时须为 1 至 %1 之间的整数（秒），或留空</source>
        <translation>The confirm timeout must be a whole number of seconds from 1 to %1, or empty</translation>
    </message>
</context>
<context>
    <name>DeviceRowText</name>
    <message>
        <source>自动获取</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>静态设置</source>
        <translation>Static</translation>
    </message>
</context>
<context>
    <name>DialogTemplate</name>
    <message>
        <source>vemo，2.0.0 版</source>
        <translation>vemo, version 2.0.0</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>关于 vemo</source>
        <translation>About vemo</translation>
    </message>
    <message>
        <source>自动获得 IP 地址 (DHCP)</source>
        <translation>Obtain an IP address by DHCP</translation>
    </message>
    <message>
        <source>使用下面的 IP 地址</source>
        <translation>Use this IP address</translation>
    </message>
    <message>
        <source>起始IP地址</source>
        <translation>First IP</translation>
    </message>
    <message>
        <source>子网掩码</source>
        <translation>Mask</translation>
    </message>
    <message>
        <source>默认网关</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>模块名模板</source>
        <translation>Name template</translation>
    </message>
    <message>
        <source>起始编号</source>
        <translation>First no.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>批量设置地址</source>
        <translation>Set addresses</translation>
    </message>
    <message>
        <source>IP 地址</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>模块名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>修改网络设置</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>在浏览器中打开</source>
        <translation>Open in browser</translation>
    </message>
    <message>
        <source>更新固件</source>
        <translation>Firmware…</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>历史记录</source>
        <translation>History</translation>
    </message>
    <message>
        <source>开始扫描</source>
        <translation>Start scan</translation>
    </message>
    <message>
        <source>停止扫描</source>
        <translation>Stop scan</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>固件更新服务</source>
        <translation>Firmware service</translation>
    </message>
    <message>
        <source>导入计划</source>
        <translation>Import plan</translation>
    </message>
    <message>
        <source>文件:</source>
        <translation>File:</translation>
    </message>
    <message>
        <source>启动固件更新服务</source>
        <translation>Start firmware service</translation>
    </message>
    <message>
        <source>停止固件更新服务</source>
        <translation>Stop firmware service</translation>
    </message>
    <message>
        <source>更新所有设备</source>
        <translation>Update all modules</translation>
    </message>
    <message>
        <source>重新安装已是最新的设备</source>
        <translation>Reinstall on up-to-date modules</translation>
    </message>
    <message>
        <source>也向未列出的设备提供固件</source>
        <translation>Also serve unlisted modules</translation>
    </message>
    <message>
        <source>同时升级数</source>
        <translation>Parallel</translation>
    </message>
    <message>
        <source>失败上限</source>
        <translation>Max failed</translation>
    </message>
    <message>
        <source>重试次数</source>
        <translation>Retries</translation>
    </message>
    <message>
        <source>固件升级</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>确认超时(秒)</source>
        <translation>Confirm (s)</translation>
    </message>
    <message>
        <source>空白：全部同时、不设上限、不重试、确认超时 120 秒；失败上限可写 5 或 10%</source>
        <translation>Empty: all at once, no limit, no retry, confirm 120 s; limit 5 or 10%</translation>
    </message>
    <message>
        <source>替换缺失的模块</source>
        <translation>Replace missing modules</translation>
    </message>
    <message>
        <source>自动扫描</source>
        <translation>Auto scan</translation>
    </message>
    <message>
        <source>先行升级数</source>
        <translation>Canary</translation>
    </message>
    <message>
        <source>观察秒数</source>
        <translation>Hold (s)</translation>
    </message>
</context>
<context>
    <name>ExportPath</name>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
</context>
<context>
    <name>LanguageMenu</name>
    <message>
        <source>vemo 下次启动时将使用所选语言。
vemo will use the chosen language when it starts again.</source>
        <translation>vemo 下次启动时将使用所选语言。
vemo will use the chosen language when it starts again.</translation>
    </message>
    <message>
        <source>语言 / Language</source>
        <translation>语言 / Language</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>中文</translation>
    </message>
</context>
<context>
    <name>ListExport</name>
    <message>
        <source>无法写入文件 %1</source>
        <translation>Cannot write the file %1</translation>
    </message>
</context>
<context>
    <name>LowerLayerTexts</name>
    <message>
        <source>设备[%1]升级完成</source>
        <translation>Module [%1] updated</translation>
    </message>
    <message>
        <source>设备[%1]升级中 %2</source>
        <translation>Module [%1] updating %2</translation>
    </message>
    <message>
        <source>固件更新服务已启动</source>
        <translation>Firmware service started</translation>
    </message>
    <message>
        <source>固件更新服务启动失败</source>
        <translation>Firmware service failed to start</translation>
    </message>
    <message>
        <source>软件版本:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>产品型号:</source>
        <translation>Product model:</translation>
    </message>
    <message>
        <source>创建时间:</source>
        <translation>Created:</translation>
    </message>
    <message>
        <source>适用型号:</source>
        <translation>For model:</translation>
    </message>
    <message>
        <source>文件数据错误</source>
        <translation>The file data is damaged</translation>
    </message>
    <message>
        <source>模块名包含了非法字符
可用的字符为：数字(0~9)、字母(a~z,A~Z)、下划线(_)</source>
        <translation>The module name holds a character that is not allowed
Allowed are digits (0-9), letters (a-z, A-Z) and the underscore (_)</translation>
    </message>
</context>
<context>
    <name>PlantImport</name>
    <message>
        <source>导入计划</source>
        <translation>Import plan</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>无法读取文件 %1</source>
        <translation>Cannot read the file %1</translation>
    </message>
    <message>
        <source>计划文件 %1 第 %2 行第 %3 列有误：%4
没有发送任何设置。</source>
        <translation>Plan file %1, line %2, column %3: %4
No settings were sent.</translation>
    </message>
</context>
<context>
    <name>ReportColumns</name>
    <message>
        <source>模块MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>接口</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>当前IP地址</source>
        <translation>Current IP</translation>
    </message>
    <message>
        <source>新IP地址</source>
        <translation>New IP</translation>
    </message>
    <message>
        <source>新模块名</source>
        <translation>New name</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>程序</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>用户</source>
        <translation>User</translation>
    </message>
    <message>
        <source>IP地址</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>型号</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>原值</source>
        <translation>Old value</translation>
    </message>
    <message>
        <source>新值</source>
        <translation>New value</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>固件SHA-256</source>
        <translation>Firmware SHA-256</translation>
    </message>
    <message>
        <source>模块名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>软件版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>子网掩码</source>
        <translation>Mask</translation>
    </message>
    <message>
        <source>默认网关</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>当前</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>计划</source>
        <translation>Plan</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>升级前版本</source>
        <translation>Version before</translation>
    </message>
</context>
<context>
    <name>StringTable</name>
    <message>
        <source>关于 vemo(&amp;A)...</source>
        <translation>&amp;About vemo...</translation>
    </message>
    <message>
        <source>网络模块搜索与编程</source>
        <translation>Network module search and setup</translation>
    </message>
    <message>
        <source>Windows 套接字初始化失败。</source>
        <translation>Windows sockets initialization failed.</translation>
    </message>
</context>
<context>
    <name>UpdateQuestions</name>
    <message>
        <source>是</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>有 %1 个设备正在升级固件，确定要退出吗？</source>
        <translation>%1 modules are updating their firmware. Quit anyway?</translation>
    </message>
    <message>
        <source>模块型号 %1 与固件适用型号 %2 不符，确定要更新固件吗？</source>
        <translation>Module model %1 does not match the firmware model %2. Update the firmware anyway?</translation>
    </message>
</context>
<context>
    <name>UpdateSelected</name>
    <message>
        <source>更新所选设备固件</source>
        <translation>Update firmware of selected modules</translation>
    </message>
    <message>
        <source>请先启动固件更新服务</source>
        <translation>Start the firmware service first</translation>
    </message>
</context>
<context>
    <name>UpdateTooltip</name>
    <message>
        <source>已是最新（%1），将重新安装</source>
        <translation>Up to date (%1); will be reinstalled</translation>
    </message>
    <message>
        <source>已是最新（%1），不会更新</source>
        <translation>Up to date (%1); will not be updated</translation>
    </message>
    <message>
        <source>版本 %1 比固件 %2 新，将降级</source>
        <translation>Version %1 is newer than firmware %2; will be downgraded</translation>
    </message>
    <message>
        <source>版本 %1 比固件 %2 新，不会更新</source>
        <translation>Version %1 is newer than firmware %2; will not be updated</translation>
    </message>
    <message>
        <source>将从 %1 更新到 %2</source>
        <translation>Will be updated from %1 to %2</translation>
    </message>
</context>
<context>
    <name>WindowHistory</name>
    <message>
        <source>无法写入历史记录 %1：%2
操作照常进行，但不会记入历史。</source>
        <translation>Cannot write the history %1: %2
The work goes on but is not recorded.</translation>
    </message>
</context>
</TS>
