#pragma once
// The ad wrapper: one object for the whole run that holds the ad units and offers one operation
// per SDK action. The loading scene and the main menu call it through Mediation::Instance.

#include <string>
#include <vector>

#include "platform/behaviour.hpp"

namespace game {

/// Where banners go; the SDK uses the same numbers.
enum class BannerPosition : int {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    BottomLeft = 4,
    BottomCenter = 5,
    BottomRight = 6,
};

class Mediation : public sk::Behaviour {
public:
    /// The ad units start as the build's settings; the scene may author others.
    Mediation();
    ~Mediation() override;

    /// The one live wrapper, or nullptr before the first one is made.
    static Mediation* Instance;

    bool hideAds = false;
    BannerPosition bannerPosition = BannerPosition::TopCenter;
    std::vector<std::string> _bannerAdUnits;
    std::vector<std::string> _interstitialAdUnits;
    std::vector<std::string> _rewardedVideoAdUnits{""};

    static bool IsAdUnitArrayNullOrEmpty(const std::vector<std::string>* adUnitArray);

    void MakeSingleton();
    void RequestBanner();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void RequestInterstitial();
    void ShowInterstitial();
    void RequestRewarded();
    void ShowRewarded();
    void LoadConsent();
    void ShowConsent();
    void GrantConsent();
    void RevokeConsent();

    void awake() override;
    void start() override;

    /// True for a later copy that is on its way out.
    bool is_copy() const { return copy_; }

private:
    bool copy_ = false;
};

}  // namespace game
