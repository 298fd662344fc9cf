#include "tools/cli/record_choice.h"

#include <QStringList>
#include <algorithm>

#include "protocol/codec/device_info_text.h"
#include "tools/cli/command.h"
#include "tools/cli/scan_options.h"

RecordChoice ChooseRecord(const std::vector<DeviceInfo_tag>& records,
                          const std::array<uint8_t, 6>& mac,
                          const std::function<std::string(const DeviceInfo_tag&)>& interfaceName,
                          const QString& wanted) {
    const std::string wantedName = wanted.toStdString();
    RecordChoice choice;
    for (const DeviceInfo_tag& record : records) {
        if (record.mac != mac) {
            continue;
        }
        const std::string name = interfaceName(record);
        if (!wantedName.empty() && name != wantedName) {
            continue;
        }
        choice.record = &record;
        choice.interfaces.push_back(name);
    }
    if (choice.interfaces.size() == 1) {
        choice.outcome = RecordChoice::Outcome::kChosen;
        choice.interfaces.clear();
    } else if (choice.interfaces.empty()) {
        choice.outcome = RecordChoice::Outcome::kNotFound;
    } else {
        choice.outcome = RecordChoice::Outcome::kSeveralInterfaces;
        choice.record = nullptr;
        std::sort(choice.interfaces.begin(), choice.interfaces.end());  // not the order heard
    }
    return choice;
}

const DeviceInfo_tag* PickRecord(const CScanSession& session, const std::array<uint8_t, 6>& mac,
                                 const QString& wanted, const char* command, int& exitStatus) {
    const RecordChoice choice = ChooseRecord(
        session.Devices().Records(), mac,
        [&session](const DeviceInfo_tag& record) {
            const NetworkInfo_tag* network = session.InterfaceOf(record.socket);
            return network ? network->name : std::string();
        },
        wanted);
    const QString prefix = QStringLiteral("vemo-cli %1: ").arg(QLatin1String(command));
    const QString macText = QString::fromStdString(FormatMac(mac));
    switch (choice.outcome) {
        case RecordChoice::Outcome::kChosen:
            return choice.record;
        case RecordChoice::Outcome::kNotFound:
            PrintError(prefix +
                       (wanted.isEmpty()
                            ? QStringLiteral("no module %1 answered the scan\n").arg(macText)
                            : QStringLiteral("no module %1 answered the scan on %2\n")
                                  .arg(macText, wanted)));
            exitStatus = kExitNothingFound;
            return nullptr;
        case RecordChoice::Outcome::kSeveralInterfaces: {
            QStringList names;
            for (const std::string& name : choice.interfaces) {
                names << QString::fromStdString(name);
            }
            PrintError(prefix + QStringLiteral("module %1 answered on %2 interfaces: %3; nothing "
                                               "sent. Choose one with --interface NAME\n")
                                    .arg(macText)
                                    .arg(names.size())
                                    .arg(names.join(QStringLiteral(", "))));
            exitStatus = kExitInvalidInput;
            return nullptr;
        }
    }
    return nullptr;
}
