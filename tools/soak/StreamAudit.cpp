#include "soak/StreamAudit.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_set>

namespace vantrel::soak {

namespace {

// A place where sent and logged bytes differ: sentLen sent bytes from sentPos
// are not in the log, logLen logged bytes from logPos stand in their place.
struct Difference {
    std::size_t sentPos;
    std::size_t sentLen;
    std::size_t logPos;
    std::size_t logLen;
};

struct Alignment {
    std::vector<Difference> differences;
    std::size_t tail = 0; // sent position after the last byte the log reached
};

// The sent stream with each exchange's reply taken out where it was read.
// A reply is looked for where its offset says (moved by what earlier replies
// showed), else at its first place further on; a reply found nowhere counts
// as foreign.
std::string TakeOutExchanges(std::string_view sent, const std::vector<ExchangeRead>& exchanges, AuditFigures& figures)
{
    std::string rest;
    rest.reserve(sent.size());
    std::size_t copied = 0;
    long long shift = 0;
    for (const ExchangeRead& read : exchanges) {
        ++figures.exchanges;
        const std::string_view bytes = read.bytes;
        const long long guess = static_cast<long long>(read.offset) + shift;
        std::size_t at = std::string_view::npos;
        if (guess >= static_cast<long long>(copied) && sent.substr(static_cast<std::size_t>(guess), bytes.size()) == bytes)
            at = static_cast<std::size_t>(guess);
        else
            at = sent.find(bytes, copied);
        if (bytes.empty() || at == std::string_view::npos) {
            figures.foreign += bytes.size();
            continue;
        }
        rest.append(sent.substr(copied, at - copied));
        copied = at + bytes.size();
        shift = static_cast<long long>(at) - static_cast<long long>(read.offset);
        figures.exchanged += bytes.size();
    }
    rest.append(sent.substr(copied));
    return rest;
}

// The nearest place after a difference at (p, j) where kAnchor logged bytes
// (fewer at the log's end) are found in the sent stream: fewest logged bytes
// skipped first, then fewest sent bytes.
std::optional<Difference> Realign(std::string_view sent, std::size_t p, std::string_view log, std::size_t j)
{
    const std::size_t logLeft = log.size() - j;
    for (std::size_t skipLog = 0; skipLog <= std::min(StreamAudit::kMaxLogSkip, logLeft); ++skipLog) {
        if (skipLog == logLeft)
            return Difference{p, 0, j, skipLog}; // the log's last bytes stand here
        const std::string_view anchor = log.substr(j + skipLog, std::min(StreamAudit::kAnchor, logLeft - skipLog));
        const std::string_view hay = sent.substr(p, StreamAudit::kMaxSentSkip + anchor.size());
        const auto found =
            std::search(hay.begin(), hay.end(), std::boyer_moore_horspool_searcher(anchor.begin(), anchor.end()));
        if (found != hay.end())
            return Difference{p, static_cast<std::size_t>(found - hay.begin()), j, skipLog};
    }
    return std::nullopt;
}

Alignment Align(std::string_view sent, std::string_view log)
{
    Alignment alignment;
    std::size_t p = 0;
    std::size_t j = 0;
    while (j < log.size()) {
        const std::size_t span = std::min(sent.size() - p, log.size() - j);
        const auto agree = std::mismatch(sent.begin() + static_cast<std::ptrdiff_t>(p),
                                         sent.begin() + static_cast<std::ptrdiff_t>(p + span),
                                         log.begin() + static_cast<std::ptrdiff_t>(j));
        const auto same = static_cast<std::size_t>(agree.first - (sent.begin() + static_cast<std::ptrdiff_t>(p)));
        p += same;
        j += same;
        if (j == log.size())
            break;
        const std::optional<Difference> difference = Realign(sent, p, log, j);
        if (!difference) {
            // Nothing agrees again: the rest of the log stands here.
            alignment.differences.push_back({p, 0, j, log.size() - j});
            break;
        }
        alignment.differences.push_back(*difference);
        p += difference->sentLen;
        j += difference->logLen;
    }
    alignment.tail = p;
    return alignment;
}

// Pairs each logged byte of a difference with a missing sent byte of the same
// value close by (in a difference or at the start of the unread tail).
std::unordered_set<std::size_t> PairReordered(std::string_view sent, std::string_view log, const Alignment& alignment)
{
    std::unordered_set<std::size_t> paired;
    auto missing = [&](std::size_t q) {
        if (q >= alignment.tail)
            return q < sent.size();
        const auto after = std::upper_bound(alignment.differences.begin(), alignment.differences.end(), q,
                                            [](std::size_t pos, const Difference& d) { return pos < d.sentPos; });
        return after != alignment.differences.begin() && q < std::prev(after)->sentPos + std::prev(after)->sentLen;
    };
    for (const Difference& d : alignment.differences) {
        const std::size_t from = d.sentPos > StreamAudit::kReorderReach ? d.sentPos - StreamAudit::kReorderReach : 0;
        const std::size_t to =
            std::min(sent.size(), d.sentPos + std::min(d.sentLen, StreamAudit::kReorderReach) + StreamAudit::kReorderReach);
        for (std::size_t k = 0; k < d.logLen && k < StreamAudit::kMaxLogSkip; ++k) {
            const char byte = log[d.logPos + k];
            for (std::size_t q = from; q < to; ++q) {
                if (sent[q] == byte && missing(q) && paired.insert(q).second)
                    break;
            }
        }
    }
    return paired;
}

} // namespace

std::string_view StreamAudit::LogBody(std::string_view log)
{
    static const std::string kStars(40, '*');
    for (;;) {
        const std::size_t end = log.find("\r\n");
        const std::string_view line = log.substr(0, end);
        const bool header = end != std::string_view::npos && line.size() == 2 * kStars.size() + 12 &&
                            line.starts_with(kStars) && line.ends_with(kStars) &&
                            line.substr(kStars.size(), 4) == "Log_";
        if (!header)
            return log;
        log.remove_prefix(end + 2);
    }
}

AuditFigures StreamAudit::Compare(std::string_view sent, std::string_view logBody,
                                  const std::vector<ExchangeRead>& exchanges)
{
    AuditFigures figures;
    figures.sent = sent.size();
    figures.logged = logBody.size();
    const std::string rest = TakeOutExchanges(sent, exchanges, figures);
    const Alignment alignment = Align(rest, logBody);
    const std::unordered_set<std::size_t> paired = PairReordered(rest, logBody, alignment);

    std::size_t missing = 0;
    std::size_t extra = 0;
    for (const Difference& d : alignment.differences) {
        missing += d.sentLen;
        extra += d.logLen;
    }
    const std::size_t pairedInTail =
        static_cast<std::size_t>(std::count_if(paired.begin(), paired.end(), [&](std::size_t q) { return q >= alignment.tail; }));
    figures.reordered = paired.size();
    figures.lost = missing - (paired.size() - pairedInTail);
    figures.unread = rest.size() - alignment.tail - pairedInTail;
    figures.foreign += extra - paired.size();
    return figures;
}

} // namespace vantrel::soak
