/*
 * Draws the splash, interstitials and banner as objects under one overlay root and routes taps and
 * the back key to them. Buttons press an operation on HouseAdsOverlay, which calls back into
 * HouseAds. An interstitial moves from Fresh through Loading, Loaded and Showing to Closed, or to
 * Failed, from where it may load again; its callbacks go through notify(), which runs them from
 * the host's timer. showing_ and the splash's active flag decide coversScreen(), which keeps two
 * full-screen advertisements from overlapping. Objects are created on first use, then hidden and
 * shown again.
 */
#include "platform/services/house_ads.hpp"

#include <sys/stat.h>

#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/service_config.hpp"
#include "platform/services/services.hpp"
#include "platform/services/url_opener.hpp"

// The overlay's root: its buttons press these, and the library's later work runs on it.
class HouseAdsOverlay : public ServiceHost {
public:
    // Set by the HouseAds constructor right after the overlay is made; the handlers use it
    // unchecked, so it must be set before any button can be pressed.
    HouseAds* library = nullptr;

    void AdClose() { library->closeInterstitial(); }
    void AdClick() { library->clickInterstitial(); }
    void AdSplash() { library->dismissSplash(); }

    const OperationTable& operations() const override {
        static const OperationTable ops = {LUDO_OP(HouseAdsOverlay, AdClose),
                                           LUDO_OP(HouseAdsOverlay, AdClick),
                                           LUDO_OP(HouseAdsOverlay, AdSplash)};
        return ops;
    }
};

namespace {
constexpr float kScreenW = kSceneWidth, kScreenH = kSceneHeight;
constexpr float kBannerH = 84, kCloseSize = 48;

const char* const kInterstitialPictures[] = {"interstitial", "ad_close", nullptr};
const char* const kSplashPictures[] = {"splash", nullptr};

// The tag becomes part of a picture's file name, so dots and slashes are refused: "level_end"
// passes, "../x" does not.
bool isPlainTag(const std::string& tag) {
    if (tag.empty() || tag.size() > 64) return false;
    for (char c : tag)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}
}  // namespace

const char* bannerPositionName(BannerPosition position) {
    return position == BannerPosition::Top ? "top" : "bottom";
}

void Interstitial::load(InterstitialType /*type*/) { library_.load(*this); }
bool Interstitial::show() { return library_.show(*this); }

HouseAds::HouseAds(Runtime& runtime) : runtime_(runtime) {
    auto& overlay = ServiceHost::make<HouseAdsOverlay>(runtime, "HouseAds");
    overlay.library = this;
    host_ = &overlay;
    root_ = &overlay.gameObject();
    runtime.setLayer(*root_, kLayer);
    // Captures this, so the object must stay at the same address for as long as the runtime can
    // call the hook.
    runtime.overlayTap = [this](std::string_view name) { return tapOverlay(name); };
}

SceneObject& HouseAds::overlayObject(const char* name, const char* picture, float w, float h, float x,
                                     float y, const char* handler, SceneObject* parent) {
    SceneObject& o = runtime_.createObject(name, parent ? parent : root_);
    o.size = {w, h};
    o.setPosition({x, y, 0});
    Image& image = o.addComponent<Image>();
    image.sprite = Sprite{picture, "ads"};
    if (handler) {
        Button& button = o.addComponent<Button>();
        // The handler is found by name on the host, so it must be one of the names in
        // HouseAdsOverlay::operations(). The constants such as kCloseButton serve as both object
        // name and handler name.
        button.target = host_;
        button.handler = handler;
    }
    // Hidden until asked for.
    o.setActive(false);
    return o;
}

// The list ends with a null pointer, which every caller must supply. A folder under a picture's
// name does not count as a picture.
bool HouseAds::picturesPresent(const char* const* names) const {
    for (; *names; ++names) {
        struct stat st {};
        std::string file = Sprite{*names, "ads"}.file(runtime_.options().assetDir);
        if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    }
    return true;
}

void HouseAds::notify(Interstitial& ad, double delay, std::function<void(Interstitial&)> deliver) {
    // A weak pointer, so a waiting notification does not keep a dropped advertisement alive. It
    // works only for one owned by a shared_ptr, as createInterstitial() makes it.
    std::weak_ptr<Interstitial> weak = ad.weak_from_this();
    host_->after(delay, [weak, deliver = std::move(deliver)] {
        // Holding it keeps it alive while its own handler drops it (a close loads a fresh one).
        if (std::shared_ptr<Interstitial> alive = weak.lock()) deliver(*alive);
    });
}

void HouseAds::showSplash() {
    runtime_.recordText("ad", "call", "splash");
    if (splashAsked_ || coversScreen() || !runtime_.services().config().adsEnabled ||
        !picturesPresent(kSplashPictures))
        return;
    // Set only after the checks pass, so a refused call does not use up the one splash.
    splashAsked_ = true;
    if (!splash_)
        splash_ = &overlayObject(kSplash, "splash", kScreenW, kScreenH, kScreenW / 2, kScreenH / 2, kSplash,
                                 nullptr);
    splash_->setActive(true);
    backArmed_ = !runtime_.backKeyHeld();
    // The timer still fires if a tap has already closed the splash; hiding it again changes
    // nothing, and no second splash can be cut short.
    host_->after(kSplashSeconds, [this] { dismissSplash(); });
}

void HouseAds::dismissSplash() {
    if (splash_) splash_->setActive(false);
}

std::shared_ptr<Interstitial> HouseAds::createInterstitial() { return std::make_shared<Interstitial>(*this); }

void HouseAds::load(Interstitial& ad) {
    runtime_.recordText("ad", "call", "load");
    // A second call while loading, or after a successful load, is ignored; only a failure lets the
    // same object try again.
    if (ad.state_ != Interstitial::State::Fresh && ad.state_ != Interstitial::State::Failed) return;
    ad.state_ = Interstitial::State::Loading;
    notify(ad, kLoadLatency, [this](Interstitial& a) {
        // Decided when the answer comes, as a hosted library hears back from its server.
        std::string failure;
        if (!runtime_.services().config().adsEnabled)
            failure = "advertisements are switched off";
        else if (!picturesPresent(kInterstitialPictures))
            failure = "no advertisement to show: its pictures are missing";
        // The state changes before the callback runs, so onLoaded may call show() straight away.
        a.state_ = failure.empty() ? Interstitial::State::Loaded : Interstitial::State::Failed;
        if (failure.empty()) {
            // The callback is copied first, so it can replace or clear its own slot while it runs.
            if (auto f = a.onLoaded) f();
        } else {
            if (auto f = a.onLoadFailed) f(failure);
        }
    });
}

bool HouseAds::show(Interstitial& ad) {
    runtime_.recordText("ad", "call", "show");
    if (ad.state_ != Interstitial::State::Loaded || coversScreen()) return false;
    if (!picture_) {
        picture_ = &overlayObject(kPicture, "interstitial", kScreenW, kScreenH, kScreenW / 2, kScreenH / 2,
                                  kPicture, nullptr);
        // A child of the picture, so it hides and shows with it, and its own flag is switched on
        // just once. Positions are centres: a 48-unit button at y 36 spans 12 to 60.
        overlayObject(kCloseButton, "ad_close", kCloseSize, kCloseSize, kScreenW - 36, 36, kCloseButton,
                      picture_)
            .setActive(true);
    }
    picture_->setActive(true);
    ad.state_ = Interstitial::State::Showing;
    // Shares ownership, so the advertisement stays alive while it is on the screen even if the
    // game lets go of it.
    showing_ = ad.shared_from_this();
    shownAt_ = runtime_.now();
    backArmed_ = !runtime_.backKeyHeld();
    notify(ad, 0, [](Interstitial& a) {
        if (auto f = a.onShown) f();
    });
    return true;
}

void HouseAds::closeInterstitial() {
    if (!showing_) return;
    picture_->setActive(false);
    // Emptying showing_ first makes a second close do nothing and lets onClosed show another
    // advertisement. If this was the last owner, the object goes when the function returns and
    // onClosed is not delivered.
    std::shared_ptr<Interstitial> ad = std::move(showing_);
    ad->state_ = Interstitial::State::Closed;
    notify(*ad, 0, [](Interstitial& a) {
        if (auto f = a.onClosed) f();
    });
}

void HouseAds::clickInterstitial() {
    if (!showing_) return;
    notify(*showing_, 0, [](Interstitial& a) {
        if (auto f = a.onClicked) f();
    });
    // A house advertisement advertises the maker's own apps: a click opens their store page.
    std::string address = storePageAddress(runtime_.services().config());
    // The page opens within this call, before onClicked is delivered, and the interstitial stays
    // up until it is closed.
    if (url_opener::isWebAddress(address)) runtime_.openUrl(address);
}

void HouseAds::showBanner(BannerPosition position, const std::string& placementTag) {
    runtime_.record("ad",
                    {{"call", "banner"}, {"position", bannerPositionName(position)}, {"tag", placementTag}});
    if (!runtime_.services().config().adsEnabled) return;
    const char* const pictures[] = {placementTag.c_str(), nullptr};
    // The tag is checked before the file lookup, so an unsuitable one never reaches the file
    // system.
    if (!isPlainTag(placementTag) || !picturesPresent(pictures)) {
        runtime_.log("house ads: no banner picture for the placement tag");
        return;
    }
    // The position is the strip's centre: with a height of 84, the top banner sits at y 42 and the
    // bottom one 42 above the lower edge.
    float y = position == BannerPosition::Top ? kBannerH / 2 : kScreenH - kBannerH / 2;
    if (!banner_)
        banner_ = &overlayObject(kBanner, "", kScreenW, kBannerH, kScreenW / 2, y, nullptr, nullptr);
    // One object serves every banner, so picture and position are set on each call, and a new
    // banner replaces the previous one.
    banner_->image->sprite = Sprite{placementTag, "ads"};
    banner_->setPosition({kScreenW / 2, y, 0});
    banner_->setActive(true);
}

void HouseAds::backPressed() {
    runtime_.recordText("ad", "call", "back");
    if (!coversScreen()) return;
    // If the key was down when the advertisement appeared, the first call only arms it and the
    // second closes it.
    if (!backArmed_) {
        backArmed_ = true;
        return;
    }
    if (showing_)
        closeInterstitial();
    else
        dismissSplash();
}

bool HouseAds::coversScreen() const { return showing_ || (splash_ && splash_->activeSelf()); }

std::optional<bool> HouseAds::tapOverlay(std::string_view name) {
    // No value means nothing covers the game and the tap is not handled here. False means the tap
    // is held back without pressing anything, and true means a button was pressed.
    if (!coversScreen()) return std::nullopt;
    // Topmost first: the close button lies on the picture.
    const auto& all = runtime_.objects();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        SceneObject* o = *it;
        if (o->destroyed || o->name != name || !o->button || !o->activeInHierarchy()) continue;
        SceneObject* top = o;
        while (top->parent()) top = top->parent();
        // The name alone is not enough: the button must also belong to this overlay's tree, so a
        // scene button with the same name is not pressed while an advertisement covers it.
        if (top != root_ || !o->button->pressable()) return false;
        o->button->press();
        return true;
    }
    return false;
}
