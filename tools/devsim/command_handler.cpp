#include "tools/devsim/command_handler.h"

#include <algorithm>
#include <string>

#include "protocol/codec/device_info_text.h"
#include "tools/devsim/gbk_text.h"

namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

template <size_t N>
std::string WireText(const std::array<uint8_t, N>& bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return Utf8FromGbk(std::string(bytes.begin(), end));
}

DatagramOutcome OnScan(std::string_view from) {
    DatagramOutcome outcome(JsonLine("scan").Text("from", from));
    outcome.answerScan = true;
    return outcome;
}

DatagramOutcome OnSetNetwork(ModulePlant& plant, const SetNetworkCommand& command,
                             std::string_view from, bool ignore) {
    const bool applied = !ignore && plant.ApplySetNetwork(command);
    return DatagramOutcome(JsonLine("set-network")
                               .Text("from", from)
                               .Text("mac", FormatMac(command.mac))
                               .Number("ipMode", command.ipMode)
                               .Text("ip", FormatIp(command.ip))
                               .Text("mask", FormatIp(command.mask))
                               .Text("gateway", FormatIp(command.gateway))
                               .Text("name", WireText(command.name))
                               .Bool("applied", applied));
}

DatagramOutcome OnUpdateOne(ModulePlant& plant, const UpdateOneCommand& command,
                            std::string_view from) {
    const auto module = plant.Find(command.mac);
    // The command names no version, so the module keeps reporting the one it has.
    const bool started = module && plant.BeginUpdate(*module, std::nullopt);
    DatagramOutcome outcome(JsonLine("update-one")
                                .Text("from", from)
                                .Text("mac", FormatMac(command.mac))
                                .Text("ip", FormatIp(command.ip))
                                .Text("mask", FormatIp(command.mask))
                                .Text("gateway", FormatIp(command.gateway))
                                .Number("port", command.port)
                                .Bool("known", module.has_value())
                                .Bool("started", started));
    outcome.servicePort = command.port;
    if (started) {
        outcome.updates.push_back(*module);
    }
    return outcome;
}

DatagramOutcome OnUpdateAll(ModulePlant& plant, const UpdateAllCommand& command,
                            std::string_view from) {
    std::vector<size_t> started;
    int64_t otherModel = 0;
    for (size_t module = 0; module < plant.Modules().size(); ++module) {
        if (!plant.TakesUpdateAll(module, command.model)) {
            ++otherModel;
        } else if (plant.BeginUpdate(module, command.version)) {
            started.push_back(module);
        }
    }
    DatagramOutcome outcome(JsonLine("update-all")
                                .Text("from", from)
                                .Number("port", command.port)
                                .Text("version", FormatVersion(command.version))
                                .Text("model", WireText(command.model))
                                .Number("started", static_cast<int64_t>(started.size()))
                                .Number("otherModel", otherModel));
    outcome.servicePort = command.port;
    outcome.updates = std::move(started);
    return outcome;
}

}  // namespace

DatagramOutcome HandleDatagram(ModulePlant& plant, std::span<uint8_t> bytes, size_t size,
                               std::string_view from, const FaultSet& faults) {
    const auto command =
        size == bytes.size() ? DecodeCommand(bytes.data(), bytes.size()) : std::nullopt;
    if (!command) {
        return DatagramOutcome(
            JsonLine("invalid").Text("from", from).Number("bytes", static_cast<int64_t>(size)));
    }
    return std::visit(Overloaded{
                          [&](const ScanCommand&) { return OnScan(from); },
                          [&](const SetNetworkCommand& c) {
                              return OnSetNetwork(plant, c, from, faults.ignoreSetNetwork);
                          },
                          [&](const UpdateOneCommand& c) { return OnUpdateOne(plant, c, from); },
                          [&](const UpdateAllCommand& c) { return OnUpdateAll(plant, c, from); },
                      },
                      *command);
}
