#include "bench/burst/cli_json_scan.h"

#include <cstdio>
#include <vector>

#include "bench/burst/socket_path_scan.h"
#include "protocol/network_info.h"
#include "tools/cli/checked_output.h"
#include "tools/cli/device_rows.h"
#include "tools/cli/row_output.h"
#include "tools/cli/scan_session.h"

BurstResult RunCliJsonScan(const CReplayer& replayer, int tickMs, size_t modules) {
    FILE* devNull = std::fopen("/dev/null", "w");
    if (devNull == nullptr) {
        return {};
    }
    BurstResult result;
    {
        std::vector<NetworkInfo_tag> interfaces;
        EnumNetworkInfo(interfaces);
        const NetworkInfo_tag* network = interfaces.empty() ? nullptr : &interfaces.front();
        CCheckedOutput out(devNull);
        CRowWriter writer(RowFormat::kJson, out);
        CScanSession session;  // the sink of the scan's sockets
        int64_t lastNewRowNs = 0;
        session.OnNewDevice([&](const DeviceInfo_tag& device) {
            writer.Add(RowOf(device, network));
            lastNewRowNs = SteadyNowNs();
        });
        result = RunSocketPathScan(
            replayer, tickMs, session,
            {[&] { return session.Devices().Count(); }, [&] { return lastNewRowNs; }}, modules);
        writer.End();
    }
    std::fclose(devNull);
    return result;
}
