#pragma once
#include <string>
#include <string_view>

class StringHelper {
public:
    // The text with the character at charindex replaced by changechar. Indices count characters
    // (code points of the UTF-8 text): 0 to length-1 replace, length appends, a negative index
    // puts changechar in front of the whole text, and an index above the length appends too.
    static std::string ChangeCharacter(std::string_view sourcestring, int charindex, char32_t changechar);
};
