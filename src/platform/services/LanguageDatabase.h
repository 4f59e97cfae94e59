#pragma once
/// @file
/// `platform::LanguageDatabase`: the kit's language database, texts by text key ("@PLCStatus.20")
/// for the current language.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {

/// Texts by key for the current language; `Host::language()` returns the one the component reads.
/// A language file is UTF-8, one "KEY=TEXT" a line; blank lines and lines starting with '#' are
/// skipped. Switching the language (a file or a set of texts) tells every follower, so that shown
/// texts change at once.
class LanguageDatabase {
    struct Followers;

  public:
    using Texts = std::map<std::string, std::string>;
    using FollowSwitch = std::function<void(const LanguageDatabase& language)>;

    /// A follower's place in the database's list; leaving it ends the following. Either of the two
    /// may go first.
    class Subscription {
      public:
        Subscription() = default;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription();

      private:
        friend class LanguageDatabase;
        Subscription(std::weak_ptr<Followers> followers, uint64_t token);
        void leave();

        std::weak_ptr<Followers> m_followers;
        uint64_t m_token{0};
    };

    LanguageDatabase();
    /// The followers belong to this database alone.
    LanguageDatabase(const LanguageDatabase&) = delete;
    LanguageDatabase& operator=(const LanguageDatabase&) = delete;
    ~LanguageDatabase();

    /// Switches to the language of the file; fails with the line number and reason and then keeps the
    /// current language. Only a regular file is read (a pipe or device in its place is refused at
    /// once), and only a small one.
    void loadFile(const std::string& path);
    /// Switches to these texts: they replace every entry.
    void switchTo(Texts texts);
    /// Single entries, as a host sets them up before anything shows them: no follower is told.
    void set(const std::string& key, const std::string& text) { m_texts[key] = text; }
    /// Removes every text, without telling the followers.
    void clear() { m_texts.clear(); }
    /// The text of `key` in the current language; none when the language has no such key.
    std::optional<std::string> lookup(const std::string& key) const;

    /// `follow` runs after each switch, until the subscription is left.
    [[nodiscard]] Subscription subscribe(FollowSwitch follow) const;

  private:
    void tellFollowers() const;

    Texts m_texts;
    std::shared_ptr<Followers> m_followers;
};

/// The shipped language file for "de", "en" or "ar" under assets/lang.
std::string languageFilePath(const std::string& assetsDir, const std::string& language);

} // namespace platform
