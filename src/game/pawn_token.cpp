#include "pawn_token.hpp"

#include "audio/sound_manager_script.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

void PawnTokenScript::Start() { record_ = "none"; }

bool PawnTokenScript::hearsContactWith(const SceneObject& other) const {
    return other.tag == "blocks" && other.name == "Safe House";
}

void PawnTokenScript::OnTriggerEnter2D(SceneObject& /*other*/) {
    if (restingOnResume) return;
    // Told only of the safe houses it hears.
    playCue(SoundCues::of(runtime()).safeHouseAudioSource);
}

const OperationTable& PawnTokenScript::operations() const {
    static const OperationTable ops = {LUDO_OP(PawnTokenScript, movePawnaLittle)};
    return ops;
}

void PawnTokenScript::movePawnaLittle() {
    Vec3 p = gameObject().localPosition();
    XPosAdjustVal = p.x;
    const int r = runtime().random().Range(-10, 10);
    gameObject().setLocalPosition({p.x + static_cast<float>(r), p.y, p.z});
}

void registerPawnTokenComponents(Runtime& runtime) {
    ComponentRegistry& r = runtime.registry();
    r.add<RedPlayerI_Script>("RedPlayerI_Script");
    r.add<RedPlayerII_Script>("RedPlayerII_Script");
    r.add<RedPlayerIII_Script>("RedPlayerIII_Script");
    r.add<RedPlayerIV_Script>("RedPlayerIV_Script");
    r.add<GreenPlayerI_Script>("GreenPlayerI_Script");
    r.add<GreenPlayerII_Script>("GreenPlayerII_Script");
    r.add<GreenPlayerIII_Script>("GreenPlayerIII_Script");
    r.add<GreenPlayerIV_Script>("GreenPlayerIV_Script");
    r.add<BluePlayerI_Script>("BluePlayerI_Script");
    r.add<BluePlayerII_Script>("BluePlayerII_Script");
    r.add<BluePlayerIII_Script>("BluePlayerIII_Script");
    r.add<BluePlayerIV_Script>("BluePlayerIV_Script");
    r.add<YellowPlayerI_Script>("YellowPlayerI_Script");
    r.add<YellowPlayerII_Script>("YellowPlayerII_Script");
    r.add<YellowPlayerIII_Script>("YellowPlayerIII_Script");
    r.add<YellowPlayerIV_Script>("YellowPlayerIV_Script");
}
