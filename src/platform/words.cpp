/*
 * Finds which language to draw, loads its catalogue and swaps English texts for that language's
 * words. Locale tags are first brought to one spelling, so that system settings and catalogue file
 * names can be compared; the tag picked from that comparison is meant for load(), which fills one
 * map for English and one for the chosen language. Lookups try the chosen map, then the English
 * one, then give back the text they were asked for, so they work even before load() or after a
 * failed one.
 */
#include "platform/words.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/data_files.hpp"
#include "platform/log.hpp"

namespace sk {

namespace {

/// A catalogue is a few hundred short texts; anything near this is not one.
constexpr size_t kCatalogueMaxBytes = 1 << 20;

std::string lower(std::string s) {
    // The cast matters: std::tolower is undefined for a negative char, which a non-ASCII byte can
    // be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string language_of(const std::string& tag) {
    return lower(tag.substr(0, tag.find('-')));
}

}  // namespace

std::string normal_locale(const std::string& tag) {
    // "pt_BR.UTF-8@euro": the encoding and the modifier say nothing about the words.
    std::string t = tag.substr(0, tag.find_first_of(".@"));
    std::replace(t.begin(), t.end(), '_', '-');
    // Tested after the cut above, so "C.UTF-8" ends here too.
    if (t.empty() || t == "C" || t == "POSIX") return "";
    for (char c : t)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return "";
    const size_t dash = t.find('-');
    std::string out = lower(t.substr(0, dash));
    if (dash != std::string::npos) {
        std::string country = t.substr(dash + 1);
        // Only the part up to a second dash is kept, so "en-US-x" gives "en-US"; "de-" has an
        // empty country and gives "de".
        country = country.substr(0, country.find('-'));
        for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!country.empty()) out += "-" + country;
    }
    return out;
}

std::vector<std::string> shipped_locales(const std::string& data_dir) {
    std::vector<std::string> tags;
    std::error_code ec;
    // With ec, a folder that cannot be opened gives an empty range instead of throwing, and the
    // list is then English alone.
    for (const auto& entry : std::filesystem::directory_iterator(data_dir + "/assets/text", ec)) {
        if (entry.path().extension() != ".json") continue;
        std::string tag = entry.path().stem().string();
        // A file counts only if its name is already in normal form: "pt_br.json" is skipped
        // because its tag would become "pt-BR". English is left out here as it is put in front
        // below.
        if (tag != kEnglish && normal_locale(tag) == tag) tags.push_back(tag);
    }
    // Directory order is unspecified; sorting keeps the choice of a language's first country in
    // choose_locale() the same everywhere.
    std::sort(tags.begin(), tags.end());
    tags.insert(tags.begin(), kEnglish);
    return tags;
}

std::string choose_locale(const std::vector<std::string>& preferred,
                          const std::vector<std::string>& shipped) {
    for (const std::string& raw : preferred) {
        const std::string want = normal_locale(raw);
        if (want.empty()) continue;
        for (const std::string& tag : shipped)
            if (lower(tag) == lower(want)) return tag;
        // Same language, another country: the plain language first (de-AT -> de), else the
        // first country of it (pt -> pt-BR).
        const std::string lang = language_of(want);
        std::string same_language;
        for (const std::string& tag : shipped) {
            if (language_of(tag) != lang) continue;
            if (lower(tag) == lang) return tag;
            // Only a fallback: the loop goes on, since the plain language may still follow in the
            // list.
            if (same_language.empty()) same_language = tag;
        }
        if (!same_language.empty()) return same_language;
    }
    return kEnglish;
}

bool Words::read_catalogue(const std::string& path, const std::string& label,
                           std::map<std::string, std::string>& out, Log* log,
                           std::set<std::string>* refused) {
    std::string text, why;
    if (read_regular_file(path, kCatalogueMaxBytes, text, why) != FileRead::Ok) {
        if (log)
            log->error(label + ": cannot be read" + (why.empty() ? "" : " (" + why + ")") +
                       "; its words are drawn in English");
        return false;
    }
    nlohmann::json root;
    if (!parse_json(text, root, why)) {
        if (log) log->error(label + ": " + why + "; its words are drawn in English");
        return false;
    }
    if (!root.is_object()) {
        if (log)
            log->error(label + ": expected an object of texts; its words are drawn in English");
        return false;
    }
    for (const auto& [key, value] : root.items()) {
        // An empty text is refused like a wrong type, so the English is drawn rather than nothing.
        if (value.is_string() && !value.get_ref<const std::string&>().empty()) {
            out[key] = value.get<std::string>();
        } else {
            if (refused) refused->insert(key);
            if (log)
                log->error(label + ": \"" + text_excerpt(key) + "\": expected a text, not " +
                           json_excerpt(value) + "; drawn in English");
        }
    }
    return true;
}

void Words::load(const std::string& data_dir, const std::string& tag, Log* log) {
    // Every early return below relies on this reset: it leaves English in force, with no words
    // from an earlier load.
    english_.clear();
    chosen_.clear();
    tag_ = kEnglish;
    const std::string dir = (data_dir.empty() ? std::string(".") : data_dir) + "/assets/text/";
    // The result is not needed: with english_ empty, lookups return the English text itself.
    read_catalogue(dir + "en.json", "assets/text/en.json", english_, log);
    if (tag.empty() || tag == kEnglish) return;
    std::string why;
    const std::string file = file_inside(dir, tag + ".json", why);
    if (file.empty()) {
        if (log) log->error("locale \"" + text_excerpt(tag) + "\": " + why + "; drawn in English");
        return;
    }
    const std::string label = "assets/text/" + tag + ".json";
    std::set<std::string> refused;
    if (!read_catalogue(file, label, chosen_, log, &refused)) return;
    tag_ = tag;
    // Refused keys already have their own error line, so they are not reported again as missing.
    if (log)
        for (const auto& [key, text] : english_)
            if (!chosen_.count(key) && !refused.count(key))
                log->error(label + ": \"" + text_excerpt(key) + "\": missing; drawn in English");
}

const std::string& Words::operator()(const std::string& english) const {
    if (auto it = chosen_.find(english); it != chosen_.end()) return it->second;
    if (auto it = english_.find(english); it != english_.end()) return it->second;
    return english;
}

std::string Words::fill(const std::string& english,
                        const std::vector<std::pair<std::string, std::string>>& values) const {
    std::string out = (*this)(english);
    for (const auto& [name, value] : values) {
        const std::string mark = "{" + name + "}";
        // The search resumes behind the inserted value, so a value containing its own mark cannot
        // loop forever. With n = "10", "{n} of {n}" is replaced at 0, searched from 2 and replaced
        // again at 6. Marks of later pairs are still replaced inside earlier values.
        for (size_t at = out.find(mark); at != std::string::npos;
             at = out.find(mark, at + value.size()))
            out.replace(at, mark.size(), value);
    }
    return out;
}

}  // namespace sk
