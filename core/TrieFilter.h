#pragma once
// Character trie of masked words: tests a text, finds the words in it and masks them. Texts are
// matched by UTF-16 code unit; the UTF-8 forms convert on the way in and out.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TrieNode {
public:
    int _index = -1;  // index of the word ending here; negative when none

    TrieNode* Find(char16_t c) const;
    TrieNode* Add(char16_t c);

private:
    // Sorted by code unit; small nodes make a binary search cheaper than a hash.
    std::vector<std::pair<char16_t, std::unique_ptr<TrieNode>>> m_values;
};

class TrieFilter {
public:
    void AddKey(std::string_view key, int _index);
    void AddKey(std::u16string_view key, int _index);

    bool HasMaskWord(std::string_view text) const;
    bool HasMaskWord(std::u16string_view text) const;
    // First match (shortest word at the leftmost start that has one), or "" and -1.
    std::string FindOne(std::string_view text, int& index) const;
    int FindOneIndex(std::string_view text) const;

    // Lazy walk over every match: for each start position in order, every word starting there,
    // shorter before longer. Walking a range again starts over.
    template <bool Indices>
    class Matches {
    public:
        class iterator {
        public:
            using value_type = std::conditional_t<Indices, int, std::string>;
            using difference_type = std::ptrdiff_t;
            iterator() = default;
            value_type operator*() const;
            iterator& operator++() {
                Advance();
                return *this;
            }
            void operator++(int) { Advance(); }
            bool operator==(const iterator& o) const { return done_ == o.done_; }

        private:
            friend class Matches;
            iterator(const Matches* m) : m_(m), done_(false) { Advance(); }
            void Advance();
            const Matches* m_ = nullptr;
            bool done_ = true;
            size_t start_ = 0, pos_ = 0;
            const TrieNode* node_ = nullptr;
            int index_ = -1;
        };
        iterator begin() const { return iterator(this); }
        iterator end() const { return iterator(); }

    private:
        friend class TrieFilter;
        Matches(const TrieFilter* f, std::u16string text) : f_(f), text_(std::move(text)) {}
        const TrieFilter* f_;
        std::u16string text_;
    };

    Matches<false> FindAll(std::string_view text) const;
    Matches<true> FindAllIndex(std::string_view text) const;

    // The text with masked words overwritten by `c`; unchanged when nothing matches.
    std::string Replace(std::string_view text, char16_t c) const;
    std::u16string Replace(std::u16string_view text, char16_t c) const;

    const TrieNode& Root() const { return root_; }

private:
    // First match at or after `from`: start and one past its end, and the word's index.
    bool FindFirst(std::u16string_view text, size_t& start, size_t& end, int& index) const;

    const TrieNode* RootChild(char16_t c) const { return direct_ ? direct_[c] : nullptr; }

    TrieNode root_;
    // The root's children indexed by code unit: every text position looks one up.
    std::unique_ptr<TrieNode*[]> direct_;
};
