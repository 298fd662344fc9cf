#include <net/if.h>

#include <map>
#include <tuple>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "protocol/codec/device_info_text.h"
#include "tests/e2e/discovery/lab_test.h"
#include "tools/devsim/module_identity.h"

namespace {

using CliInTheLab = LabTest;

QJsonValue Field(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key));
}

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), text.size());
}

// What `vemo-cli scan --json` must say about module i of a run with this seed on that link.
void ExpectRow(const QJsonObject& row, uint32_t index, uint32_t seed, int link) {
    const DeviceInfo_tag module = MakeModule(index, seed);
    const std::string interface = "lan" + std::to_string(link);
    EXPECT_EQ(row.size(), 10) << "exactly the documented keys";
    EXPECT_EQ(Field(row, "interface").toString(), Utf8(interface));
    EXPECT_EQ(Field(row, "ifIndex").toInt(), static_cast<int>(if_nametoindex(interface.c_str())));
    EXPECT_EQ(Field(row, "name").toString(), Utf8(TextField(module.name)));
    // The model's code page 936 bytes "模块" decoded to UTF-8.
    EXPECT_EQ(Field(row, "model").toString(),
              QString::fromUtf8("模块-M") + QString::number(index + 1));
    EXPECT_EQ(Field(row, "version").toString(), Utf8(FormatVersion(module.version)));
    EXPECT_EQ(Field(row, "ip").toString(), Utf8(FormatIp(module.ip)));
    EXPECT_EQ(Field(row, "mask").toString(), Utf8(FormatIp(module.mask)));
    EXPECT_EQ(Field(row, "gateway").toString(), Utf8(FormatIp(module.gateway)));
    EXPECT_EQ(Field(row, "ipMode").toInt(-1), module.ipMode);
}

TEST_F(CliInTheLab, ScanJsonListsEveryModuleOfEveryLinkWithItsFields) {
    ASSERT_TRUE(MakeLab(2));
    StartSimulator(1, {"--count", "6", "--seed", "21", "--spread-ms", "300"});
    StartSimulator(2, {"--count", "4", "--seed", "22", "--answer", "group"});
    std::string output;
    ASSERT_EQ(m_lab->Run({"pc", VEMO_CLI_PATH, "scan", "--json", "--seconds", "2"}, &output), 0);
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(output), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << output;
    const QJsonArray rows = document.array();
    ASSERT_EQ(rows.size(), 10) << output;

    ASSERT_TRUE(EnterPcNamespace());  // for the interface indexes
    std::map<QString, QJsonObject> byMac;
    for (const QJsonValue& row : rows) {
        byMac[Field(row.toObject(), "mac").toString()] = row.toObject();
    }
    for (const auto& [seed, count, link] : {std::tuple{21u, 6u, 1}, std::tuple{22u, 4u, 2}}) {
        for (uint32_t i = 0; i < count; ++i) {
            const QString mac = Utf8(FormatMac(MakeModule(i, seed).mac));
            ASSERT_TRUE(byMac.count(mac)) << "module " << i << " of seed " << seed << " missing";
            ExpectRow(byMac[mac], i, seed, link);
        }
    }
}

}  // namespace
