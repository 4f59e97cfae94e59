#pragma once
// The kit's language database: texts by text key ("@PLCStatus.20") for the current language.
// A language file is UTF-8, one "KEY=TEXT" a line; blank lines and lines starting with '#' are skipped.

#include <map>
#include <optional>
#include <string>

namespace platform {

class LanguageDatabase {
  public:
    // Replaces the entries with those of the file; fails with the line number and reason. Only a
    // regular file is read (a pipe or device in its place is refused at once), and only a small one.
    void loadFile(const std::string& path);
    void set(const std::string& key, const std::string& text) { m_texts[key] = text; }
    void clear() { m_texts.clear(); }
    std::optional<std::string> lookup(const std::string& key) const;

  private:
    std::map<std::string, std::string> m_texts;
};

// The shipped language file for "de", "en" or "ar" under assets/lang.
std::string languageFilePath(const std::string& assetsDir, const std::string& language);

} // namespace platform
