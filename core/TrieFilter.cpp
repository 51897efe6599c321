/*
 * Stores words as paths of UTF-16 code units in a tree and scans texts against it. AddKey builds a
 * path and marks its last node with the word's index; the searches take text positions as starts,
 * look up the first unit in a flat table and walk down node by node. FindFirst serves the yes/no
 * and single-match calls, the Matches iterator lists overlapping words lazily, and Replace masks
 * with a loop of its own. The UTF-8 overloads convert and hand over to these.
 */
#include "core/TrieFilter.h"

#include <algorithm>

#include "core/TextEncoding.h"

TrieNode* TrieNode::Find(char16_t c) const {
    auto it = std::lower_bound(m_values.begin(), m_values.end(), c,
                               [](const auto& e, char16_t v) { return e.first < v; });
    return it != m_values.end() && it->first == c ? it->second.get() : nullptr;
}

// Inserting at the lower bound keeps the order Find's binary search needs. Children are held by
// unique_ptr, so a node keeps its address when the vector shifts or grows, which the raw pointers
// in direct_ rely on.
TrieNode* TrieNode::Add(char16_t c) {
    auto it = std::lower_bound(m_values.begin(), m_values.end(), c,
                               [](const auto& e, char16_t v) { return e.first < v; });
    if (it != m_values.end() && it->first == c) return it->second.get();
    return m_values.emplace(it, c, std::make_unique<TrieNode>())->second.get();
}

void TrieFilter::AddKey(std::string_view key, int _index) {
    if (key.empty()) return;
    AddKey(std::u16string_view(TextEncoding::Utf8ToUtf16(key)), _index);
}

void TrieFilter::AddKey(std::u16string_view key, int _index) {
    if (key.empty()) return;
    if (!direct_) direct_ = std::make_unique<TrieNode*[]>(65536);  // value-initialised: all null
    TrieNode* node = root_.Add(key[0]);
    direct_[key[0]] = node;
    for (char16_t c : key.substr(1)) node = node->Add(c);
    // A key added twice keeps the last index. A negative index leaves the word unmatched, since
    // the searches test for >= 0.
    node->_index = _index;
}

// The outputs are written only on a match, so FindOne and FindOneIndex keep the -1 they set
// beforehand. With "ab" and "abc" stored, "xabc" gives start 1 and end 3.
bool TrieFilter::FindFirst(std::u16string_view text, size_t& start, size_t& end, int& index) const {
    for (size_t s = 0; s < text.size(); ++s) {
        const TrieNode* node = RootChild(text[s]);
        if (!node) continue;
        // The node of the first character alone is never tested: one-character words never match.
        for (size_t e = s + 1; e < text.size(); ++e) {
            node = node->Find(text[e]);
            if (!node) break;
            if (node->_index >= 0) {
                start = s;
                end = e + 1;
                index = node->_index;
                return true;
            }
        }
    }
    return false;
}

bool TrieFilter::HasMaskWord(std::u16string_view text) const {
    size_t s, e;
    int i;
    return FindFirst(text, s, e, i);
}

bool TrieFilter::HasMaskWord(std::string_view text) const {
    if (text.empty()) return false;
    return HasMaskWord(std::u16string_view(TextEncoding::Utf8ToUtf16(text)));
}

std::string TrieFilter::FindOne(std::string_view text, int& index) const {
    index = -1;
    std::u16string t = TextEncoding::Utf8ToUtf16(text);
    size_t s, e;
    if (!FindFirst(t, s, e, index)) return std::string();
    return TextEncoding::Utf16ToUtf8(std::u16string_view(t).substr(s, e - s));
}

int TrieFilter::FindOneIndex(std::string_view text) const {
    int index = -1;
    size_t s, e;
    FindFirst(TextEncoding::Utf8ToUtf16(text), s, e, index);
    return index;
}

// Resumes where the last match stopped: node_ and pos_ survive the return, so a longer word from
// the same start comes next, and a null node_ means a start must be looked up. With "ab", "abc"
// and "bc" stored, "abc" yields them in that order.
template <bool Indices>
void TrieFilter::Matches<Indices>::iterator::Advance() {
    const std::u16string& t = m_->text_;
    for (;;) {
        if (!node_) {  // next start position
            if (start_ >= t.size()) {
                done_ = true;
                return;
            }
            node_ = m_->f_->RootChild(t[start_]);
            pos_ = start_ + 1;
            if (!node_) {
                ++start_;
                continue;
            }
        }
        if (pos_ >= t.size()) {
            node_ = nullptr;
            ++start_;
            continue;
        }
        node_ = node_->Find(t[pos_]);
        ++pos_;
        if (!node_) {
            ++start_;
            continue;
        }
        if (node_->_index >= 0) {
            index_ = node_->_index;
            return;
        }
    }
}

template <bool Indices>
typename TrieFilter::Matches<Indices>::iterator::value_type
TrieFilter::Matches<Indices>::iterator::operator*() const {
    if constexpr (Indices) {
        return index_;
    } else {
        return TextEncoding::Utf16ToUtf8(std::u16string_view(m_->text_).substr(start_, pos_ - start_));
    }
}

// The iterator's bodies are defined in this file, so both forms must be instantiated here for
// other files to link.
template class TrieFilter::Matches<false>;
template class TrieFilter::Matches<true>;

// The range owns the converted text but only points at the filter, which must outlive it;
// iterators in turn point at the range.
TrieFilter::Matches<false> TrieFilter::FindAll(std::string_view text) const {
    return Matches<false>(this, TextEncoding::Utf8ToUtf16(text));
}

TrieFilter::Matches<true> TrieFilter::FindAllIndex(std::string_view text) const {
    return Matches<true>(this, TextEncoding::Utf8ToUtf16(text));
}

// Matches against text, not out, so masks already written cannot affect the scan. With "ab" and
// "bcd" stored, "abcd" becomes "**cd" under '*', because scanning resumes at "c".
std::u16string TrieFilter::Replace(std::u16string_view text, char16_t c) const {
    std::u16string out(text);
    size_t s = 0;
    while (s < out.size()) {
        const TrieNode* node = RootChild(text[s]);
        size_t maskFrom = s;
        bool matched = false;
        if (node) {
            for (size_t e = s + 1; e < text.size(); ++e) {
                node = node->Find(text[e]);
                if (!node) break;
                if (node->_index >= 0) {
                    for (size_t k = maskFrom; k <= e; ++k) out[k] = c;
                    maskFrom = e + 1;
                    matched = true;
                }
            }
        }
        // A start inside a masked word is not scanned again.
        s = matched ? maskFrom : s + 1;
    }
    return out;
}

std::string TrieFilter::Replace(std::string_view text, char16_t c) const {
    if (text.empty()) return std::string(text);
    std::u16string t = TextEncoding::Utf8ToUtf16(text);
    std::u16string r = Replace(std::u16string_view(t), c);
    // With nothing changed the caller's own bytes are returned, not a re-encoded copy.
    if (r == t) return std::string(text);
    return TextEncoding::Utf16ToUtf8(r);
}
