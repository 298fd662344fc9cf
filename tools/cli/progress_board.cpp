#include "tools/cli/progress_board.h"

#include <algorithm>

#include "protocol/codec/device_info_text.h"

namespace {

constexpr int kBarWidth = 30;

// Widening before the shift keeps the address's upper bits, and the port fills the low 16, so no
// two requesters share a key.
uint64_t RequesterKey(uint32_t ip, uint16_t port) {
    return uint64_t{ip} << 16 | port;
}

std::string Bar(uint32_t percent) {
    const int filled = static_cast<int>(std::min(percent, 100u)) * kBarWidth / 100;
    // Appended, not "[" + std::string(...): that form trips a false -Wrestrict of GCC 12.
    std::string bar = "[";
    bar.append(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), '.');
    return bar + ']';
}

}  // namespace

std::string RequesterText(uint32_t ip, uint16_t port) {
    return FormatIp(ip) + ":" + std::to_string(port);
}

CProgressBoard::CProgressBoard(FILE* out, bool redrawInPlace, Labeller labeller)
    : m_out(out), m_redrawInPlace(redrawInPlace), m_labeller(std::move(labeller)) {}

void CProgressBoard::ShowServiceStatus(std::string_view /*utf8Line*/) {}

void CProgressBoard::OnDeviceProgress(uint32_t ip, uint16_t port, uint32_t percent) {
    const auto [found, added] = m_index.try_emplace(RequesterKey(ip, port), m_entries.size());
    if (added) {
        m_entries.push_back({ip, port});
    }
    Entry& entry = m_entries[found->second];
    // True only for the first report of 100 or more, so a repeated one prints no second line.
    const bool completes = percent >= 100 && !entry.complete;
    entry.changed = entry.changed || entry.percent != percent || added;
    entry.percent = percent;
    // Completion sticks even if a later report carries a lower percentage.
    entry.complete = entry.complete || percent >= 100;
    if (completes && !m_redrawInPlace) {
        PrintLine(entry);
        entry.changed = false;
    }
}

void CProgressBoard::Refresh() {
    if (m_redrawInPlace) {
        Redraw();
        return;
    }
    for (Entry& entry : m_entries) {
        // A device that completed was shown then; asking again past the end changes nothing.
        if (entry.changed && !entry.complete) {
            PrintLine(entry);
        }
        entry.changed = false;
    }
}

std::string CProgressBoard::Label(const Entry& entry) const {
    if (m_labeller) {
        return m_labeller(entry.ip, entry.port);
    }
    return RequesterText(entry.ip, entry.port);
}

void CProgressBoard::PrintLine(const Entry& entry) const {
    if (entry.complete) {
        std::fprintf(m_out, "%s complete\n", Label(entry).c_str());
    } else {
        std::fprintf(m_out, "%s %u%%\n", Label(entry).c_str(), entry.percent);
    }
    std::fflush(m_out);
}

// Moves back over the lines drawn last time and writes every device's line again.
void CProgressBoard::Redraw() {
    const bool anyChanged =
        std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.changed; });
    if (!anyChanged) {
        return;
    }
    if (m_linesDrawn > 0) {
        // Moves up by the lines of the last drawing, not the current entries: with two drawn and a
        // third device added, it goes up two and writes three.
        std::fprintf(m_out, "\x1b[%zuF", m_linesDrawn);
    }
    for (Entry& entry : m_entries) {
        std::fprintf(m_out, "\x1b[2K%-40s %s %3u%%%s\n", Label(entry).c_str(),
                     Bar(entry.percent).c_str(), std::min(entry.percent, 100u),
                     entry.complete ? " complete" : "");
        entry.changed = false;
    }
    m_linesDrawn = m_entries.size();
    std::fflush(m_out);
}
