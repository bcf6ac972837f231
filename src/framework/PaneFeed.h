#pragma once
// What a view of a rich-edit pane has taken of the pane's text: its place in
// the pane's append journal, so that it appends only what is new, and
// whether the last text taken ended in a CR, so that a CR LF cut between
// two appends still makes one line break.
//
// The text comes as the pane holds it, UTF-8 bytes, with each CR LF, lone
// CR and lone LF turned into one line break of the view's. NULs are handed
// on for the view to drop after decoding: one inside a multi-byte character
// spoils that character, as it did in the bytes read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class CDialog;

namespace vantrel {

class PaneFeed {
public:
    explicit PaneFeed(std::string lineBreak);

    // The text of pane `id` of `dlg` that the view has not taken yet, or
    // none when the pane has nothing new (its text may still fold to
    // nothing: the LF of a CR LF cut between two appends). `restart` tells
    // that the pane was emptied or replaced meanwhile: the view drops what
    // it shows, and what it kept of a cut character, first.
    std::optional<std::string> Catch(const CDialog& dlg, int id, bool& restart);

private:
    std::string Fold(const std::string& bytes);

    const std::string m_lineBreak;
    std::uint64_t m_resets = 0;
    std::size_t m_shownSize = 0;
    bool m_afterCr = false;
};

} // namespace vantrel
