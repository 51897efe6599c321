#pragma once
// Fixed counts shared with the scripts and the servers.

struct DefineConstantsErrorString {
    static constexpr int TASKVALUE_NUM = 16;
    static constexpr int MAX_TOTALUSEHERO_COUNT = 4;
    static constexpr int MAX_LASTESTMATCH_COUNT = 4;
};

struct DefineConstantsItemDetail {
    static constexpr int SKILLHOTKEY_MAXCOUNT = 4;
};
