#pragma once
// The grown-ups' words in their language. The few texts the game shows grown-ups (the parental
// gate, the alert and rating dialogs, the consent dialog, the "Ad" mark) are written in English
// in the code, and the trace keeps them so. When one is drawn, its English text is looked up in
// the message catalogue of the chosen language, assets/text/TAG.json: a flat JSON object whose
// keys are the English texts and whose values are the words to draw. en.json holds every key;
// the other catalogues hold exactly its keys.
//
// A key missing in the chosen catalogue is drawn from en.json; a text no catalogue knows (a
// title a publisher wrote into the settings, say) is drawn as it is. A damaged or missing
// catalogue logs one error line naming the file (and the key, for a bad value) and leaves the
// English.
//
//   Words w;
//   w.load(data_dir, choose_locale({"de-AT", "en-GB"}, shipped_locales(data_dir)), &log);
//   w("For grown-ups")  // "Für Erwachsene"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace sk {

class Log;

/// The language every catalogue falls back to.
inline constexpr const char* kEnglish = "en";

/// The tags of the catalogues in DATA/assets/text (en first, then the others in name order).
std::vector<std::string> shipped_locales(const std::string& data_dir);

/// The shipped tag that serves a list of preferred tags, best first, as the system, the browser
/// or the command line give them ("de-AT", "pt_BR.UTF-8", "fr"). A tag matches a shipped tag of
/// the same language and country first, then one of the same language (pt -> pt-BR,
/// de-AT -> de); the first preferred tag that matches anything wins. None: English.
std::string choose_locale(const std::vector<std::string>& preferred,
                          const std::vector<std::string>& shipped);

/// A tag as written in a catalogue's file name: language lowercase, country uppercase, '-'
/// between ("pt_br.UTF-8" -> "pt-BR"); "" for nothing usable ("C", "POSIX", "").
std::string normal_locale(const std::string& tag);

class Words {
public:
    /// Reads en.json and, for another tag, TAG.json. Errors go to log; what could not be read
    /// is English.
    void load(const std::string& data_dir, const std::string& tag, Log* log);
    /// The tag whose words are drawn ("en" until something else is loaded).
    const std::string& tag() const { return tag_; }

    /// The words drawn for an English text (valid while both english and this catalogue are).
    const std::string& operator()(const std::string& english) const;
    /// As operator(), then every "{name}" of the text replaced by its value.
    std::string fill(const std::string& english,
                     const std::vector<std::pair<std::string, std::string>>& values) const;

    /// Reads one catalogue file. A missing or damaged file logs one error line naming it and
    /// gives false; a value that is not a string logs a line naming the file and the key and is
    /// left out (and its key put in refused).
    static bool read_catalogue(const std::string& path, const std::string& label,
                               std::map<std::string, std::string>& out, Log* log,
                               std::set<std::string>* refused = nullptr);

private:
    std::string tag_ = kEnglish;
    std::map<std::string, std::string> english_, chosen_;
};

}  // namespace sk
