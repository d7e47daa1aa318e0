/*
 * Puts itself in place as the ad SDK on construction and gives the place back on destruction, so a
 * test only has to hold one while the wrapper runs. Calls from the wrapper land in one list in the
 * order they were made, which lets a test compare whole sequences. The answers to the regulation
 * and consent questions are plain fields that can be changed between calls. Subscribing and
 * unsubscribing leave no line; they only change the map of listeners, through which a test raises
 * events.
 */
#pragma once
// An ad SDK that writes down every call the wrapper makes, one short line each, answers the
// two questions the wrapper asks with what the test sets, and keeps the subscribed listeners so
// a test can raise events itself.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_sdk.hpp"

namespace frame_test {

class AdsRecorder final : public game::AdSdk {
public:
    AdsRecorder() { game::set_ad_sdk_override(this); }
    ~AdsRecorder() override { game::set_ad_sdk_override(nullptr); }
    // The destructor clears the override, so a copy going out of scope would unhook the recorder
    // still in use.
    AdsRecorder(const AdsRecorder&) = delete;
    AdsRecorder& operator=(const AdsRecorder&) = delete;

    std::vector<std::string> calls;
    std::optional<bool> applies;
    sk::ConsentStatus status = sk::ConsentStatus::Unknown;
    // Keyed by the id handed out in subscribe; ids grow, so begin() is the oldest subscription
    // still present.
    std::map<int, sk::AdListener> listeners;

    int count(const std::string& prefix) const {
        int n = 0;
        // rfind with start 0 can match only at the very front, so this is a prefix test:
        // "register" counts both "register banner [B1]" and "register interstitial [I]".
        for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }

    void initialize(const std::string& u) override { calls.push_back("initialize " + u); }
    void register_ad_units(sk::AdFormat f, const std::vector<std::string>& units) override {
        std::string line = std::string("register ") + sk::to_string(f);
        for (const auto& u : units) line += " [" + u + "]";
        calls.push_back(line);
    }
    void create_banner(const std::string& u, int position) override {
        calls.push_back("create_banner " + u + " " + std::to_string(position));
    }
    void show_banner(const std::string& u, bool show) override {
        calls.push_back("show_banner " + u + (show ? " true" : " false"));
    }
    void destroy_banner(const std::string& u) override { calls.push_back("destroy_banner " + u); }
    void request_interstitial(const std::string& u, const std::string& keywords,
                              const std::string& user_data) override {
        calls.push_back("request_interstitial " + u + " [" + keywords + "] [" + user_data + "]");
    }
    void show_interstitial(const std::string& u) override {
        calls.push_back("show_interstitial " + u);
    }
    void request_rewarded_video(const std::string& u, const sk::RewardedTargeting& t) override {
        // std::to_string writes six decimals, so a latitude of 0 reads "0.000000"; an empty unit
        // leaves two blanks after the call's name.
        calls.push_back("request_rewarded_video " + u + " [" + t.keywords + "] " +
                        std::to_string(t.latitude) + " " + std::to_string(t.longitude) + " [" +
                        t.customer_id + "]");
    }
    void show_rewarded_video(const std::string& u) override {
        calls.push_back("show_rewarded_video " + u);
    }
    std::optional<bool> is_gdpr_applicable() override {
        // The question is written down as well, so tests can see that it was asked even when
        // nothing follows.
        calls.push_back("is_gdpr_applicable");
        return applies;
    }
    sk::ConsentStatus current_consent_status() override {
        calls.push_back("current_consent_status");
        return status;
    }
    void load_consent_dialog() override { calls.push_back("load_consent_dialog"); }
    void show_consent_dialog() override { calls.push_back("show_consent_dialog"); }
    void grant_consent() override { calls.push_back("grant_consent"); }
    void revoke_consent() override { calls.push_back("revoke_consent"); }
    int subscribe(sk::AdListener l) override {
        listeners[next_] = std::move(l);
        // Returns the id the listener was just stored under and then moves on, so the first id is
        // 1.
        return next_++;
    }
    void unsubscribe(int id) override { listeners.erase(id); }
    void alert(const std::string& title, const std::string& message,
               const std::string& button) override {
        calls.push_back("alert " + title + " | " + message + " | " + button);
    }

private:
    int next_ = 1;
};

}  // namespace frame_test
