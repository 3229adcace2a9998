#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/service_host.hpp"

class Runtime;
class SceneObject;
class HouseAds;

enum class BannerPosition { Top, Bottom };
const char* bannerPositionName(BannerPosition position);

// The kind of interstitial asked for. The house library has pictures only: every kind loads one.
enum class InterstitialType { Automatic = 0, Picture = 1, Video = 2 };

// One interstitial advertisement: created, loaded once, shown once. Every notification arrives on
// the main thread in a later frame than the call that causes it, never inside that call, and
// none arrives once the owner has dropped it.
class Interstitial : public std::enable_shared_from_this<Interstitial> {
public:
    explicit Interstitial(HouseAds& library) : library_(library) {}

    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onLoadFailed;
    std::function<void()> onShown, onClosed, onClicked, onVideoCompleted;

    // Starts loading; the outcome is reported a moment later.
    void load(InterstitialType type);
    // Puts it over everything. Refused (false) unless it has loaded, has not been shown yet, and
    // nothing else covers the screen.
    bool show();
    bool loaded() const { return state_ == State::Loaded; }
    bool showing() const { return state_ == State::Showing; }

private:
    friend class HouseAds;
    enum class State { Fresh, Loading, Loaded, Failed, Showing, Closed };
    HouseAds& library_;
    State state_ = State::Fresh;
};

// The advertising library of the game: the maker's own advertisements, pictures from
// assets/ads/, drawn as objects on a layer above every scene and kept across scene loads. A
// splash covers the screen once at start; interstitials load after a short latency and fail when
// advertisements are switched off in the configuration or their pictures are missing; a banner
// is a strip at the top or bottom showing the placement tag's picture. While a full-screen
// advertisement shows, touches and taps reach only it. Every call is an `ad` transcript record.
class HouseAds {
public:
    explicit HouseAds(Runtime& runtime);

    void showSplash();
    std::shared_ptr<Interstitial> createInterstitial();
    void showBanner(BannerPosition position, const std::string& placementTag);
    // The device's back key: closes what covers the screen, unless the key was already down
    // when it appeared (that press belongs to the game).
    void backPressed();

    // When the interstitial on screen appeared, if one is (the autoplayer closes it; it asks
    // after every frame).
    std::optional<double> interstitialShownAt() const {
        if (!showing_) return std::nullopt;
        return shownAt_;
    }
    // Whether a full-screen advertisement (splash or interstitial) covers the game.
    bool coversScreen() const;

    static constexpr double kLoadLatency = 0.3;
    static constexpr double kSplashSeconds = 2.0;
    static constexpr int kLayer = 1000;
    static constexpr const char* kCloseButton = "AdClose";
    static constexpr const char* kPicture = "AdClick";
    static constexpr const char* kSplash = "AdSplash";
    static constexpr const char* kBanner = "AdBanner";

private:
    friend class Interstitial;
    friend class HouseAdsOverlay;

    void load(Interstitial& ad);
    bool show(Interstitial& ad);
    void closeInterstitial();
    void clickInterstitial();
    void dismissSplash();
    // Runs a notification of `ad` a frame later, unless it has been dropped by then.
    void notify(Interstitial& ad, double delay, std::function<void(Interstitial&)> deliver);
    bool picturesPresent(const char* const* names) const;
    SceneObject& overlayObject(const char* name, const char* picture, float w, float h, float x, float y,
                               const char* handler, SceneObject* parent);
    std::optional<bool> tapOverlay(std::string_view name);

    Runtime& runtime_;
    ServiceHost* host_ = nullptr;  // the overlay root's component
    SceneObject* root_ = nullptr;
    SceneObject* splash_ = nullptr;
    SceneObject* picture_ = nullptr;
    SceneObject* banner_ = nullptr;
    bool splashAsked_ = false;
    std::shared_ptr<Interstitial> showing_;
    double shownAt_ = 0;
    // Whether a back-key release may close what covers the screen: not the release of the
    // press that was down when it appeared.
    bool backArmed_ = true;
};
