// The grown-ups' words: the shipped catalogues, the choice of language, what a damaged catalogue
// leaves, and the dialogs drawing their words in the language while the trace keeps English.

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>

#include "platform/backend_sdl/renderer.hpp"
#include "platform/backend_sdl/window.hpp"
#include "platform/services/services.hpp"
#include "support/test_support.hpp"

namespace sk {
namespace {

using Catalogue = std::map<std::string, std::string>;

// Reads one catalogue and fails the calling test on any line logged while reading, not only when
// the read as a whole fails, so a single bad key is reported too. Without a directory it reads the
// shipped data.
Catalogue read(const std::string& tag, const std::string& dir = SK_DATA_DIR) {
    Catalogue c;
    Log log;
    log.quiet = true;
    std::vector<std::string> errors;
    // The text is copied, since the view is only lent to the listener for the call.
    log.add_listener([&](LogLevel, std::string_view t) { errors.emplace_back(t); });
    // An EXPECT, because gtest's fatal assertions cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(Words::read_catalogue(dir + "/assets/text/" + tag + ".json", tag, c, &log)) << tag;
    for (const auto& e : errors) ADD_FAILURE() << e;
    return c;
}

// Collects marks such as {name}, lower-case letters only. As a set it ignores order and repeats,
// so a translation may move a mark or use it twice.
std::set<std::string> placeholders(const std::string& text) {
    std::set<std::string> out;
    static const std::regex mark(R"(\{[a-z]+\})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), mark);
         it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

/// The code points of a UTF-8 text.
std::vector<uint32_t> code_points(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The first byte tells the length. For "ü", bytes C3 BC, n is 2 and the mask 0x3F >> 1 =
        // 0x1F leaves 3; the next byte adds its low six bits: 3 << 6 | 0x3C = 0xFC. The text is
        // expected to start each character with a proper first byte.
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        // The bound on the size keeps a character cut off at the end of the text from reading past
        // it.
        for (int k = 1; k < n && i + size_t(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

TEST(Words, EveryCatalogueHasTheEnglishKeysAndTheFontHasEveryLetter) {
    const auto tags = shipped_locales(SK_DATA_DIR);
    for (const char* must : {"en", "de", "fr", "es", "pt-BR"})
        EXPECT_NE(std::find(tags.begin(), tags.end(), must), tags.end()) << must;
    // The keys are the English texts themselves, so this catalogue is the measure for all the
    // others.
    const Catalogue english = read(kEnglish);
    // Every number the gate can ask is a key.
    for (int n = ParentalGate::kSmallestTerm; n <= ParentalGate::kLargestTerm; ++n)
        EXPECT_TRUE(english.count(ParentalGate::number_word(n))) << n;

    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont(font_path().c_str(), 24);
    ASSERT_NE(font, nullptr) << font_path();
    for (const std::string& tag : tags) {
        SCOPED_TRACE(tag);
        const Catalogue c = read(tag);
        // Made anew for every language: two languages may share a number's word, one language may
        // not use it twice.
        std::set<std::string> numbers;
        for (const auto& [key, text] : english) {
            auto it = c.find(key);
            // Reported without ending the test, so one run lists every missing key; the checks
            // below need an entry and are skipped.
            if (it == c.end()) {
                ADD_FAILURE() << "\"" << key << "\" has no words";
                continue;
            }
            // The key is the English text, so its marks are the ones the translation must keep.
            EXPECT_EQ(placeholders(it->second), placeholders(key)) << it->second;
            for (uint32_t cp : code_points(it->second))
                EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp))
                    << "U+" << std::hex << cp << " of \"" << it->second << "\"";
        }
        // The other direction: a key English does not have would never be looked up by an English
        // text.
        for (const auto& [key, text] : c)
            EXPECT_TRUE(english.count(key)) << "extra \"" << key << "\"";
        // No two numbers of the gate read alike.
        for (int n = ParentalGate::kSmallestTerm; n <= ParentalGate::kLargestTerm; ++n) {
            // A number without words was already reported above, so it is passed over here.
            if (auto it = c.find(ParentalGate::number_word(n)); it != c.end()) {
                // The insert fails when the same words are already in the set, which would make
                // two different terms look the same to the reader.
                EXPECT_TRUE(numbers.insert(it->second).second) << it->second;
            }
        }
    }
    // The font has to be closed while SDL_ttf is still running.
    TTF_CloseFont(font);
    TTF_Quit();
}

TEST(Words, TheLanguageComesFromTheFirstPreferredTagThatMatches) {
    const std::vector<std::string> shipped = {"en", "de", "es", "fr", "pt-BR"};
    // The user's order comes before exactness: "en-GB" then "de" gives English, though German
    // matches to the letter. A language with another region still matches, so "pt-PT" gets
    // "pt-BR". "C" names no language and is passed over, and English is left when nothing matches.
    const struct {
        std::vector<std::string> preferred;
        const char* chosen;
    } cases[] = {
        {{"de"}, "de"},       {{"de-AT"}, "de"},    {{"de_CH.UTF-8"}, "de"}, {{"pt"}, "pt-BR"},
        {{"pt-PT"}, "pt-BR"}, {{"pt_br"}, "pt-BR"}, {{"FR-ca"}, "fr"},       {{"es-419"}, "es"},
        {{"it", "fr"}, "fr"}, {{"C", "es"}, "es"},  {{"en-GB", "de"}, "en"}, {{"it", "ja"}, "en"},
        {{}, "en"},
    };
    for (const auto& c : cases) {
        std::string asked;
        for (const auto& p : c.preferred) asked += p + " ";
        EXPECT_EQ(choose_locale(c.preferred, shipped), c.chosen) << asked;
    }
    // Encoding and modifier are dropped, the underscore becomes a hyphen and the region goes to
    // capitals.
    EXPECT_EQ(normal_locale("pt_br.UTF-8@x"), "pt-BR");
    EXPECT_EQ(normal_locale("POSIX"), "");
    // The tag becomes part of a catalogue's file name, so a text with path characters gives no tag
    // at all.
    EXPECT_EQ(normal_locale("de/.."), "");
}

// Two kinds of damage: with single bad keys the language stays and only those keys fall back to
// English, while a file that cannot be read or parsed makes the whole choice English.
TEST(Words, ADamagedCatalogueNamesTheFileAndTheKeyAndLeavesEnglish) {
    const std::string dir = std::string(SK_DATA_DIR) + "/tests/fixtures/words";
    const struct {
        const char* tag;
        const char* chosen;               // the tag drawn afterwards
        std::vector<std::string> errors;  // parts of the error lines, in order
        const char* title;                // "For grown-ups" as drawn
    } cases[] = {
        {"de",
         "de",
         {"assets/text/de.json: \"Rate\": expected a text",
          "assets/text/de.json: \"Later\": missing"},
         "Für Erwachsene"},
        {"fr", "en", {"assets/text/fr.json: not valid JSON"}, "For grown-ups"},
        {"it", "en", {"assets/text/it.json: cannot be read"}, "For grown-ups"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        test::TestEngine t;
        t.e.words.load(dir, c.tag, &t.e.log);
        EXPECT_EQ(t.e.words.tag(), c.chosen);
        // The exact number matters, since one fault must not draw further lines after it. It also
        // guards the indexing below.
        ASSERT_EQ(t.error_lines.size(), c.errors.size());
        for (size_t i = 0; i < c.errors.size(); ++i)
            EXPECT_NE(t.error_lines[i].find(c.errors[i]), std::string::npos) << t.error_lines[i];
        EXPECT_EQ(t.e.words("For grown-ups"), c.title);
        // In the German case one of these two keys has a wrong value and the other is missing;
        // both come back as the key, which is the English text.
        EXPECT_EQ(t.e.words("Rate"), "Rate");
        EXPECT_EQ(t.e.words("Later"), "Later");
        // A text no catalogue knows is handed back unchanged.
        EXPECT_EQ(t.e.words("Written by a publisher"), "Written by a publisher");
    }
}

TEST(Words, DialogsDrawTheLanguageWhileTheTraceKeepsTheEnglish) {
    for (const std::string& tag : shipped_locales(SK_DATA_DIR)) {
        SCOPED_TRACE(tag);
        test::TestEngine t;
        t.e.words.load(t.e.data_dir, tag, &t.e.log);
        ASSERT_TRUE(t.load("fixtures/frame_blank.json"));
        Services s(t.e, load_settings(t.e.data_dir, &t.e.log));
        const Catalogue c = read(tag);

        s.alert.show("GDPR Ads Consent", "GDPR Ads Consent Has Been Revoked", "Ok");
        // This message is a key of the catalogues, so it is drawn translated; the title below is
        // not a key and must be drawn as it stands.
        s.rating.settings().message = "My own localised message";
        s.rating.settings().title = "A title of the publisher's own";
        s.rating.show();
        t.frames(1);
        // The trace is compared with the English texts in every language, so it reads the same
        // whatever the tag.
        EXPECT_EQ(
            t.count_events("dialog GDPR Ads Consent | GDPR Ads Consent Has Been Revoked | Ok"), 1);
        EXPECT_EQ(
            t.count_events("dialog A title of the publisher's own | My own localised message"), 1);
        EXPECT_EQ(t.obj("AlertDialogTitle").text().text, c.at("GDPR Ads Consent"));
        EXPECT_EQ(t.obj("AlertDialogButtonLabel").text().text, c.at("Ok"));
        EXPECT_EQ(t.obj("RatingDialogRateLabel").text().text, c.at("Rate"));
        EXPECT_EQ(t.obj("RatingDialogTitle").text().text, "A title of the publisher's own");
        std::string message;
        // The message is wrapped over objects numbered from 0. The loop ends at the first number
        // without an object, and the lines are joined with the spaces the wrapping took out.
        for (int i = 0; Obj line = t.obj("RatingDialogMessage" + std::to_string(i)); ++i)
            message += (i ? " " : "") + line.text().text;
        EXPECT_EQ(message, c.at("My own localised message"));
        // Both dialogs are answered before the gate is opened.
        s.alert.press();
        s.rating.later();

        // The gate asks its sum in the language: both terms in its words, the answer unchanged.
        s.gate.open({});
        t.frames(1);
        // The question is in English here, while the drawn lines are in the language; its two
        // terms are the keys to look up.
        const std::string q = s.gate.question();
        const size_t plus = q.find(" plus ");
        ASSERT_NE(plus, std::string::npos) << q;
        std::string drawn;
        for (int i = 0; Obj line = t.obj("ParentalGateQuestion" + std::to_string(i)); ++i)
            drawn += (i ? " " : "") + line.text().text;
        // The 6 is the length of " plus ". In "seven plus eight" the mark is found at 5, so the
        // terms are the first 5 letters and the text from 11 on.
        for (const std::string& term : {q.substr(0, plus), q.substr(plus + 6)}) {
            std::string words = c.at(term);
            // A term's words are held together on one line.
            for (size_t at = words.find(' '); at != std::string::npos; at = words.find(' ', at))
                words.replace(at, 1, "\u00a0");
            // The wrapped lines were joined with plain spaces, so a term broken over two lines
            // would not match its words with no-break spaces.
            EXPECT_NE(drawn.find(words), std::string::npos) << drawn << " lacks " << words;
        }
        EXPECT_TRUE(s.gate.answer(true));
        EXPECT_EQ(t.count_events("gate right"), 1);
    }
}

// The system's languages as the window asks for them, best first, through the same choice.
TEST(Words, TheSystemsLanguagesAreReadAsTags) {
    const char* kept = std::getenv("LANGUAGE");
    // A copy, because changing the environment may overwrite what getenv pointed to.
    const std::string before = kept ? kept : "";
    ::setenv("LANGUAGE", "de_AT:fr", 1);
    // The variable is a list parted by colons, best first. The old value is put back before the
    // first assertion, which could otherwise leave the test with the changed language still set
    // for later ones.
    const auto tags = preferred_locales();
    if (kept)
        ::setenv("LANGUAGE", before.c_str(), 1);
    else
        ::unsetenv("LANGUAGE");
    // At least two: the system may add further languages after those of the list.
    ASSERT_GE(tags.size(), 2u);
    EXPECT_EQ(tags[0], "de-AT");
    EXPECT_EQ(tags[1], "fr");
    EXPECT_EQ(choose_locale(tags, shipped_locales(SK_DATA_DIR)), "de");
}

}  // namespace
}  // namespace sk
