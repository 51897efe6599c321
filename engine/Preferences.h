// Typed key-value store (int, float, text) kept in "preferences.dat" in the persistent folder.
// Loaded on first use; written by save(), and at quit when something changed.
#pragma once

#include <string>
#include <string_view>

class Preferences {
public:
    static void setInt(std::string_view key, int value);
    static void setFloat(std::string_view key, float value);
    static void setString(std::string_view key, std::string_view value);
    // The stored value, or def when the key is missing or holds another type.
    static int getInt(std::string_view key, int def = 0);
    static float getFloat(std::string_view key, float def = 0.0f);
    static std::string getString(std::string_view key, std::string_view def = {});
    static bool hasKey(std::string_view key);
    static void deleteKey(std::string_view key);
    static void deleteAll();
    // Writes the file (replacing it whole, never leaving half a file). False, with an error
    // logged, when the persistent folder is not set or the write fails.
    static bool save();
    static bool saveIfChanged();
    // The file path, or empty text while the persistent folder is not set.
    static std::string filePath();
    // Forgets what is in memory; the next access reads the file again.
    static void unload();
};
