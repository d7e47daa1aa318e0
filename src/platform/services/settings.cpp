/*
 * Turns the settings text into a Settings value, starting from the defaults. Loading reads the
 * file under a size limit, parsing demands a JSON object, and read_fields() then asks a Reader for
 * one field at a time, each written over its default only after passing its check. The Reader
 * notes every path it is asked for and compares the document with those notes at the end. A fault
 * in one field is logged and leaves the others alone; with a null log it passes silently.
 */
#include "platform/services/settings.hpp"

#include <cctype>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/data_files.hpp"
#include "platform/log.hpp"

namespace sk {

namespace {

using nlohmann::json;

constexpr size_t kSettingsMaxBytes = 1u << 20;

/// Walks the settings document: each read names its field by JSON pointer, checks the value and
/// keeps the default on a fault. Fields never read are reported as unknown at the end.
class Reader {
public:
    // Only a reference to the document is kept, so root must outlive the Reader.
    Reader(const json& root, std::string label, Log* log)
        : root_(root), label_(std::move(label)), log_(log) {}

    void string(const std::string& ptr, std::string& out) {
        if (auto* v = at(ptr)) {
            if (v->is_string())
                out = v->get<std::string>();
            else
                fault(ptr, "expected a string");
        }
    }

    void boolean(const std::string& ptr, bool& out) {
        if (auto* v = at(ptr)) {
            if (v->is_boolean())
                out = v->get<bool>();
            else
                fault(ptr, "expected true or false");
        }
    }

    void integer(const std::string& ptr, int& out, int lo, int hi) {
        if (auto* v = at(ptr)) {
            // A number written with a fraction, even 5.0, is not an integer to the JSON library
            // and is refused.
            if (!v->is_number_integer()) {
                fault(ptr, "expected an integer");
                return;
            }
            // The range is checked in 64 bits before the cast: 3000000000 does not fit an int and
            // is refused here instead of being cut down.
            auto n = v->get<int64_t>();
            if (n < lo || n > hi) {
                fault(ptr, "expected an integer from " + std::to_string(lo) + " to " +
                               std::to_string(hi));
                return;
            }
            out = static_cast<int>(n);
        }
    }

    /// Like integer(), but 0 is allowed too: it stands for "choose for me".
    void integer_or_zero(const std::string& ptr, int& out, int lo, int hi) {
        // Zero has to be caught first, since integer() would refuse it as below lo. Any other
        // value is looked up a second time there, which adds no second fault because at()
        // remembers the sections it has reported.
        if (auto* v = at(ptr); v && v->is_number_integer() && v->get<int64_t>() == 0) {
            out = 0;
            return;
        }
        integer(ptr, out, lo, hi);
    }

    void number(const std::string& ptr, double& out, double lo, double hi) {
        if (auto* v = at(ptr)) {
            if (!v->is_number()) {
                fault(ptr, "expected a number");
                return;
            }
            double n = v->get<double>();
            // Whole numbers reach this test too. It is written as a negated "inside", so a NaN,
            // for which both comparisons are false, would be refused as well.
            if (!(n >= lo && n <= hi)) {
                std::ostringstream s;
                s << "expected a number from " << lo << " to " << hi;
                fault(ptr, s.str());
                return;
            }
            out = n;
        }
    }

    /// A list of strings; check (when given) says what is wrong with one element, or "".
    template <class Check>
    void strings(const std::string& ptr, std::vector<std::string>& out, Check check) {
        auto* v = at(ptr);
        if (!v) return;
        if (!v->is_array()) {
            fault(ptr, "expected a list of strings");
            return;
        }
        // Elements gather in a separate list that replaces out only at the end, so one bad element
        // keeps the whole default list. An empty array has none to fail and does replace the
        // default.
        std::vector<std::string> got;
        for (size_t i = 0; i < v->size(); ++i) {
            const auto& e = (*v)[i];
            std::string item = ptr + "/" + std::to_string(i);
            if (!e.is_string()) {
                fault(item, "expected a string");
                return;
            }
            std::string why = check(e.get<std::string>());
            if (!why.empty()) {
                fault(item, why);
                return;
            }
            got.push_back(e.get<std::string>());
        }
        out = std::move(got);
    }

    void regulation(const std::string& ptr, RegulationAnswer& out) {
        if (auto* v = at(ptr)) {
            // A value of another type becomes an empty string, which matches none of the answers
            // and ends in the fault.
            std::string s = v->is_string() ? v->get<std::string>() : std::string();
            if (s == "yes")
                out = RegulationAnswer::Yes;
            else if (s == "no")
                out = RegulationAnswer::No;
            else if (s == "unknown")
                out = RegulationAnswer::Unknown;
            else
                fault(ptr, "expected \"yes\", \"no\" or \"unknown\"");
        }
    }

    /// Reports every member of the document that no read asked for.
    void report_unknown() { walk(root_, ""); }

private:
    // Finds a field, or returns null when it is absent, so a missing field keeps its default
    // without a fault. The pointer leads into root_.
    const json* at(const std::string& ptr) {
        known_.insert(ptr);
        // Every enclosing object is known too.
        for (size_t p = ptr.find('/', 1); p != std::string::npos; p = ptr.find('/', p + 1))
            sections_.insert(ptr.substr(0, p));
        json::json_pointer jp(ptr);
        // A section that is not an object cannot hold the field: say so once, at the section.
        std::string parent = ptr.substr(0, ptr.rfind('/'));
        if (!parent.empty()) {
            json::json_pointer pp(parent);
            if (root_.contains(pp) && !root_.at(pp).is_object()) {
                // insert() reports true only the first time, so a section written as a number
                // gives one fault, not one for each field read from it.
                if (bad_sections_.insert(parent).second) fault(parent, "expected an object");
                return nullptr;
            }
        }
        if (!root_.contains(jp)) return nullptr;
        return &root_.at(jp);
    }

    void walk(const json& node, const std::string& path) {
        if (!node.is_object()) return;
        for (auto& [key, value] : node.items()) {
            std::string p = path + "/" + text_excerpt(key);
            // Nothing below a field that was read is walked, so the elements of a list are not
            // taken for unknown fields. A section, in contrast, is entered: /ads is known only as
            // the way to its fields.
            if (known_.count(p)) continue;
            if (sections_.count(p)) {
                walk(value, p);
                continue;
            }
            fault(p, "unknown field");
        }
    }

    void fault(const std::string& ptr, const std::string& what) {
        if (log_) log_->error(label_ + ": " + ptr + ": " + what);
    }

    const json& root_;
    std::string label_;
    Log* log_;
    // known_ holds the full paths that were asked for, sections_ the objects around them:
    // /ads/rewarded_targeting/keywords adds /ads and /ads/rewarded_targeting.
    std::set<std::string> known_, sections_, bad_sections_;
};

void read_fields(const json& root, const std::string& label, Log* log, Settings& s);

// Accepts each element; strings() takes an empty result as no complaint.
std::string no_check(const std::string&) {
    return {};
}

/// Ad units of the banner and interstitial formats are 32 lowercase hexadecimal characters.
std::string hex_unit(const std::string& s) {
    bool ok = s.size() == 32;
    for (char c : s)
        ok = ok && (std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'));
    return ok ? std::string() : "expected 32 lowercase hexadecimal characters";
}

}  // namespace

const char* to_string(RegulationAnswer a) {
    switch (a) {
        case RegulationAnswer::Yes:
            return "yes";
        case RegulationAnswer::No:
            return "no";
        case RegulationAnswer::Unknown:
            break;
    }
    return "unknown";
}

Settings parse_settings(const std::string& text, const std::string& label, Log* log) {
    Settings s;
    json root;
    std::string why;
    if (!parse_json(text, root, why, /*comments=*/true)) {
        if (log) log->error(label + ": " + why + "; using the default settings");
        return s;
    }
    if (!root.is_object()) {
        if (log) log->error(label + ": expected an object; using the default settings");
        return s;
    }

    try {
        read_fields(root, label, log, s);
    } catch (const json::exception& ex) {
        // Every field is checked before use; this is the net under a check that was forgotten.
        if (log)
            log->error(label + ": " + text_excerpt(ex.what()) + "; using the default settings");
        // s may be half filled when a read throws, so fresh defaults are returned rather than a
        // mixture.
        return Settings{};
    }
    return s;
}

namespace {

// s must arrive holding the defaults, since a read that finds nothing or a fault leaves its field
// alone. A new setting needs a line here as well as a member, or its key is reported as unknown.
void read_fields(const json& root, const std::string& label, Log* log, Settings& s) {
    Reader r(root, label, log);
    auto& l = s.links;
    r.string("/links/MakerPageUrl", l.MakerPageUrl);
    r.string("/links/PrivacyPolicyUrl", l.PrivacyPolicyUrl);
    r.string("/links/StorePageUrlA", l.StorePageUrlA);
    r.string("/links/StorePageUrlB", l.StorePageUrlB);
    r.string("/links/StoreDetailsUrlPrefix", l.StoreDetailsUrlPrefix);
    r.string("/links/SocialPageUrl", l.SocialPageUrl);
    r.string("/links/SocialPage2Url", l.SocialPage2Url);
    r.string("/links/MoreGamesUrl", l.MoreGamesUrl);

    auto& a = s.ads;
    r.boolean("/ads/hideAds", a.hideAds);
    // Any integer: a position outside 0..6 is the wrapper's to handle (it creates no banner).
    r.integer("/ads/bannerPosition", a.bannerPosition, INT32_MIN, INT32_MAX);
    r.strings("/ads/banner_ad_units", a.banner_ad_units, hex_unit);
    r.strings("/ads/interstitial_ad_units", a.interstitial_ad_units, hex_unit);
    r.strings("/ads/rewarded_ad_units", a.rewarded_ad_units, no_check);
    r.string("/ads/rewarded_targeting/keywords", a.rewarded_targeting.keywords);
    r.number("/ads/rewarded_targeting/latitude", a.rewarded_targeting.latitude, -90, 90);
    r.number("/ads/rewarded_targeting/longitude", a.rewarded_targeting.longitude, -180, 180);
    r.string("/ads/rewarded_targeting/customer_id", a.rewarded_targeting.customer_id);
    r.regulation("/ads/gdpr_applies", a.gdpr_applies);
    r.boolean("/ads/fail_ad_loads", a.fail_ad_loads);
    r.number("/ads/interstitial_close_delay", a.interstitial_close_delay, 0, 5);
    r.number("/ads/full_screen_seconds", a.full_screen_seconds, 1, 60);
    r.number("/ads/rewarded_seconds", a.rewarded_seconds, 0, 60);
    r.integer("/ads/event_delay_frames", a.event_delay_frames, 1, 30);
    r.number("/ads/expiry_seconds", a.expiry_seconds, 1, 1e7);

    auto& g = s.rating;
    r.integer("/rating/launches_before_prompt", g.launches_before_prompt, 0, 1000000);
    r.integer("/rating/hours_between_prompts", g.hours_between_prompts, 0, 1000000);
    r.strings("/rating/offer_in_scenes", g.offer_in_scenes, no_check);
    r.string("/rating/title", g.title);
    r.string("/rating/message", g.message);
    r.string("/rating/rate_button", g.rate_button);
    r.string("/rating/later_button", g.later_button);
    r.string("/rating/no_thanks_button", g.no_thanks_button);
    r.string("/rating/store_url", g.store_url);

    // 0 passes here and leaves the size to be fitted to the desktop; any other value below 64 is
    // refused.
    r.integer_or_zero("/window/width", s.window.width, 64, 16384);
    r.integer_or_zero("/window/height", s.window.height, 64, 16384);
    r.boolean("/parental_gate", s.parental_gate);
    r.string("/package_identifier", s.package_identifier);
    r.string("/font", s.font);
    r.integer("/art_cache_mb", s.art_cache_mb, 8, 65536);
    r.boolean("/access_mode", s.access_mode);
    r.number("/access_scan_seconds", s.access_scan_seconds, 0, 30);
    // Has to stay last: a field read after it would already have been reported as unknown.
    r.report_unknown();
}

}  // namespace

Settings load_settings_file(const std::string& path, const std::string& label, Log* log) {
    std::string text, why;
    // Any result but Ok, whatever the cause, ends in the defaults; why may be empty, and the
    // brackets are left out of the message then.
    FileRead r = read_regular_file(path, kSettingsMaxBytes, text, why);
    if (r != FileRead::Ok) {
        if (log)
            log->error(label + ": cannot be read" + (why.empty() ? "" : " (" + why + ")") +
                       "; using the default settings");
        return Settings{};
    }
    return parse_settings(text, label, log);
}

Settings load_settings(const std::string& data_dir, Log* log) {
    // Without this an empty data_dir would give /config/settings.json, at the root of the file
    // system.
    std::string dir = data_dir.empty() ? std::string(".") : data_dir;
    return load_settings_file(dir + "/config/settings.json", "config/settings.json", log);
}

}  // namespace sk
