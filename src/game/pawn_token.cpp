/*
 * Lets one component class serve every pawn: registration ties each slot's index to a scene name,
 * the trigger filter narrows contacts to safe houses, and the handler turns those into sound
 * unless the token is resting after a resume.
 */
#include "pawn_token.hpp"

#include "audio/sound_manager_script.hpp"
#include "board_slots.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

void PawnTokenScript::Start() {
    if (square) *square = "none";
}

bool PawnTokenScript::listensTo(const SceneObject& other) const {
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
    const int r = runtime().random().range(-10, 10);
    gameObject().setLocalPosition({p.x + static_cast<float>(r), p.y, p.z});
}

void registerPawnTokenComponents(Runtime& runtime) {
    // "RedPlayerI_Script" for the pawn named "redPlayerI".
    for (const PawnSlot& p : pawnSlots()) {
        std::string name = p.name;
        // The shift to upper case needs a lowercase ASCII first letter: 'r' (114) - 97 + 65 gives
        // 82, 'R'.
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        runtime.registry().add<PawnTokenScript>(name + "_Script", p.index);
    }
}
