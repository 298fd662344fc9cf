#include "protocol/codec/device_info_text.h"
#include "protocol/device_socket.h"
#include "protocol/module_name_rules.h"
#include "protocol/set_network_entry.h"
#include "tools/cli/checked_output.h"
#include "tools/cli/cli_history.h"
#include "tools/cli/command.h"
#include "tools/cli/device_rows.h"
#include "tools/cli/display_text.h"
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

constexpr const char* kNameCharacters = "0-9, A-Z, a-z and _";

// What is wrong with a name, to follow "--name 'X'" or "has the name 'X', which".
QString NameFaultText(ModuleNameFault fault) {
    switch (fault) {
        case ModuleNameFault::kTooLong:
            return QStringLiteral("is longer than %1 characters").arg(kModuleNameMaxLength);
        case ModuleNameFault::kIllegalCharacter:
            return QStringLiteral("holds a character other than %1")
                .arg(QLatin1String(kNameCharacters));
        case ModuleNameFault::kNone:
            break;
    }
    return {};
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
                       .arg(key, VisibleText(parser.value(key))));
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
                       .arg(VisibleText(positional.first())));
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
            PrintError(
                QStringLiteral("vemo-cli set: --name '%1' %2; nothing sent\n")
                    .arg(VisibleText(parser.value(QStringLiteral("name"))), NameFaultText(fault)));
            return false;
        }
    }
    out.wait = parser.isSet(QStringLiteral("wait"));
    return ReadScanOptions(parser, "set", out.scan);
}

QString MacText(const std::array<uint8_t, 6>& mac) {
    return QString::fromStdString(FormatMac(mac));
}

// Each fault of the module's current settings that the request leaves in place, with the option
// that mends it.
void PrintSettingsFaults(const DeviceInfo_tag& device, const SettingsFaults& faults) {
    const QString prefix = QStringLiteral("vemo-cli set: module %1 ").arg(MacText(device.mac));
    if (faults.modeNotSettable) {
        PrintError(prefix + QStringLiteral("reports address mode %1, which is neither DHCP (0) "
                                           "nor a fixed address (1), so it cannot be sent back "
                                           "unchanged; give --dhcp, or --ip (with --mask and "
                                           "--gateway as needed) for a fixed address\n")
                                .arg(device.ipMode));
    }
    if (faults.name != ModuleNameFault::kNone) {
        // A new name was checked before the scan; what is left is the module's own.
        PrintError(prefix +
                   QStringLiteral("has the name '%1', which %2, so it cannot be sent "
                                  "back unchanged; give a new name with --name NAME\n")
                       .arg(VisibleText(RowOf(device, nullptr).name), NameFaultText(faults.name)));
    }
    PrintError(QStringLiteral("vemo-cli set: nothing sent\n"));
}

int CheckApplied(CScanSession& session, const DeviceInfo_tag& sent, int seconds,
                 CCheckedOutput& out) {
    session.ForgetDevices();
    session.RunCycle(seconds);
    const DeviceInfo_tag* seen = session.Devices().Find(sent.socket, sent.mac);
    if (seen == nullptr) {
        PrintError(QStringLiteral("vemo-cli set: %1 did not answer the second scan; a longer "
                                  "--seconds gives it more time\n")
                       .arg(MacText(sent.mac)));
        return kExitFailed;
    }
    if (!ShowsSettings(*seen, sent)) {
        PrintError(QStringLiteral("vemo-cli set: %1 answered the second scan without the new "
                                  "settings\n")
                       .arg(MacText(sent.mac)));
        return kExitFailed;
    }
    out.Write(QStringLiteral("%1 shows the new settings\n").arg(MacText(sent.mac)));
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
    int status = kExitOk;
    if (!OpenAndScan(session, set.scan, "set", status)) {
        return status;
    }
    const DeviceInfo_tag* found =
        PickRecord(session, set.request.mac, set.scan.interface, "set", status);
    if (found == nullptr) {
        return status;
    }
    SettingsFaults faults;
    const std::optional<DeviceInfo_tag> record = ApplySettings(*found, set.request, faults);
    if (!record) {
        PrintSettingsFaults(*found, faults);
        return kExitInvalidInput;
    }
    record->socket->SendSetNetwork(*record);
    const NetworkInfo_tag* network = session.InterfaceOf(record->socket);
    CCliHistory("set").Write(
        SetNetworkEntry(*found, *record, network ? network->name : std::string()));
    CCheckedOutput out(stdout);
    out.Write(QStringLiteral("set-network sent to %1 on %2\n")
                  .arg(MacText(record->mac),
                       network ? QString::fromStdString(network->name) : QString()));
    out.Flush();
    status = set.wait ? CheckApplied(session, *record, set.scan.seconds, out) : kExitOk;
    QString reason;
    if (!out.Finish(reason)) {
        PrintError(QStringLiteral("vemo-cli set: cannot write the output: %1\n").arg(reason));
        return kExitFailed;
    }
    return status;
}

}  // namespace

extern const CliCommand kSetCommand = {
    "set",
    "MAC [--dhcp | --ip A --mask M --gateway G] [--name NAME] [--wait] [--seconds N] "
    "[--interface NAME]",
    "Finds the module by a scan and sends it new addressing and a new name.",
    "The command goes out through the interface on which the module answered. When the module\n"
    "answers on several interfaces, nothing is sent unless --interface names one.\n"
    "--dhcp           obtain the address by DHCP (address, mask and gateway sent as 0)\n"
    "--ip, --mask, --gateway\n"
    "                 a fixed address; one left out keeps the module's current value\n"
    "                 (a module that reports a mode other than 0 or 1 needs --dhcp or --ip)\n"
    "--name NAME      at most 16 of 0-9 A-Z a-z _; left out, the current name is sent (a\n"
    "                 current name outside that rule must be replaced)\n"
    "--wait           scan again and check that the module shows the new settings\n"
    "--seconds N, --interface NAME\n"
    "                 as for scan\n"
    "The command sent is written to the history (see vemo-cli history); a history that\n"
    "cannot be written is said once on standard error and changes nothing else.\n"
    "Exit status: 0 sent (with --wait: applied); 1 with --wait, not applied or no answer to\n"
    "the second scan; 2 invalid arguments, no such interface, settings the module cannot\n"
    "take, or a module on several interfaces (nothing sent); 4 the module did not answer;\n"
    "5 no socket could be opened.",
    RunSet,
};
