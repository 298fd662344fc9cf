#include "protocol/codec/device_info_text.h"
#include "protocol/device_socket.h"
#include "protocol/module_name_rules.h"
#include "tools/cli/command.h"
#include "tools/cli/record_choice.h"
#include "tools/cli/scan_options.h"
#include "tools/cli/scan_session.h"
#include "tools/cli/settings_request.h"

namespace {

struct SetArguments {
    SettingsRequest request;
    ScanOptions scan;
    bool wait = false;
};

void AddSetOptions(QCommandLineParser& parser) {
    AddScanOptions(parser);
    parser.addOption({QStringLiteral("dhcp"), QStringLiteral("Obtain the address by DHCP.")});
    parser.addOption({QStringLiteral("ip"), QStringLiteral("Fixed address."), QStringLiteral("A")});
    parser.addOption({QStringLiteral("mask"), QStringLiteral("Subnet mask."), QStringLiteral("M")});
    parser.addOption(
        {QStringLiteral("gateway"), QStringLiteral("Default gateway."), QStringLiteral("G")});
    parser.addOption(
        {QStringLiteral("name"), QStringLiteral("New module name."), QStringLiteral("NAME")});
    parser.addOption(
        {QStringLiteral("wait"), QStringLiteral("Scan again and check the new settings.")});
}

bool ReadAddress(const QCommandLineParser& parser, const char* option,
                 std::optional<uint32_t>& out) {
    const QString key = QLatin1String(option);
    if (!parser.isSet(key)) {
        return true;
    }
    uint32_t address = 0;
    if (!ParseIp(parser.value(key).toStdString(), address)) {
        PrintError(QStringLiteral("vemo-cli set: --%1 '%2' is not a dotted IPv4 address\n")
                       .arg(key, parser.value(key)));
        return false;
    }
    out = address;
    return true;
}

bool ReadSetArguments(const QCommandLineParser& parser, SetArguments& out) {
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        PrintError(QStringLiteral("vemo-cli set: give exactly one MAC address\n"));
        return false;
    }
    if (!ParseMac(positional.first().toStdString(), out.request.mac)) {
        PrintError(QStringLiteral("vemo-cli set: '%1' is not a MAC address like "
                                  "00:1A:2B:3C:4D:5E\n")
                       .arg(positional.first()));
        return false;
    }
    SettingsRequest& request = out.request;
    request.dhcp = parser.isSet(QStringLiteral("dhcp"));
    if (!ReadAddress(parser, "ip", request.ip) || !ReadAddress(parser, "mask", request.mask) ||
        !ReadAddress(parser, "gateway", request.gateway)) {
        return false;
    }
    if (request.dhcp && request.FixedAddress()) {
        PrintError(QStringLiteral("vemo-cli set: --dhcp or a fixed address, not both\n"));
        return false;
    }
    if (parser.isSet(QStringLiteral("name"))) {
        request.name = parser.value(QStringLiteral("name")).toStdString();
        const ModuleNameFault fault = CheckModuleName(*request.name);
        if (fault != ModuleNameFault::kNone) {
            PrintError(QString::fromStdString(ModuleNameFaultMessage(fault)) + u'\n');
            return false;
        }
    }
    out.wait = parser.isSet(QStringLiteral("wait"));
    return ReadScanOptions(parser, out.scan);
}

const DeviceInfo_tag* FindSame(const CDeviceTable& devices, const DeviceInfo_tag& sent) {
    for (const DeviceInfo_tag& device : devices.Records()) {
        if (SameDevice(device, sent)) {
            return &device;
        }
    }
    return nullptr;
}

QString MacText(const std::array<uint8_t, 6>& mac) {
    return QString::fromStdString(FormatMac(mac));
}

int CheckApplied(CScanSession& session, const DeviceInfo_tag& sent, int seconds) {
    session.ForgetDevices();
    session.RunCycle(seconds);
    const DeviceInfo_tag* seen = FindSame(session.Devices(), sent);
    if (seen == nullptr) {
        PrintError(QStringLiteral("vemo-cli set: %1 did not answer the second scan\n")
                       .arg(MacText(sent.mac)));
        return kExitFailed;
    }
    if (!ShowsSettings(*seen, sent)) {
        PrintError(QStringLiteral("vemo-cli set: %1 does not show the new settings\n")
                       .arg(MacText(sent.mac)));
        return kExitFailed;
    }
    PrintOut(QStringLiteral("%1 shows the new settings\n").arg(MacText(sent.mac)));
    return kExitOk;
}

int RunSet(const QStringList& arguments) {
    QCommandLineParser parser;
    AddSetOptions(parser);
    SetArguments set;
    if (!ParseCommandLine(parser, "set", arguments) || !ReadSetArguments(parser, set)) {
        return kExitInvalidInput;
    }
    CScanSession session;
    if (!OpenAndScan(session, set.scan, "set")) {
        return kExitInvalidInput;
    }
    int status = kExitOk;
    const DeviceInfo_tag* found =
        PickRecord(session, set.request.mac, set.scan.interface, "set", status);
    if (found == nullptr) {
        return status;
    }
    std::string fault;
    const std::optional<DeviceInfo_tag> record = ApplySettings(*found, set.request, fault);
    if (!record) {
        PrintError(QString::fromStdString(fault) + u'\n');
        return kExitInvalidInput;
    }
    record->socket->SendSetNetwork(*record);
    const NetworkInfo_tag* network = session.InterfaceOf(record->socket);
    PrintOut(QStringLiteral("set-network sent to %1 on %2\n")
                 .arg(MacText(record->mac),
                      network ? QString::fromStdString(network->name) : QString()));
    return set.wait ? CheckApplied(session, *record, set.scan.seconds) : kExitOk;
}

}  // namespace

extern const CliCommand kSetCommand = {
    "set",
    "MAC [--dhcp | --ip A --mask M --gateway G] [--name NAME] [--wait] [--seconds N] "
    "[--interface NAME]",
    "Finds the module by a scan and sends it new addressing and a new name.",
    "The command goes out through the interface on which the module answered.\n"
    "--dhcp           obtain the address by DHCP (address, mask and gateway sent as 0)\n"
    "--ip, --mask, --gateway\n"
    "                 a fixed address; one left out keeps the module's current value\n"
    "--name NAME      at most 16 of 0-9 A-Z a-z _; left out, the current name is sent\n"
    "--wait           scan again and check that the module shows the new settings\n"
    "--seconds N, --interface NAME\n"
    "                 as for scan\n"
    "Exit status: 0 sent (with --wait: applied), 1 module not found or not applied,\n"
    "2 invalid input (nothing sent).",
    RunSet,
};
