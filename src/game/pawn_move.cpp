// The pawn move: the one handler of every pawn's highlight border, told which pawn. It updates the
// record at once and sets the token moving; the motion's end starts the next hand-over.
#include <string>

#include "audio/sound_manager_script.hpp"
#include "game_script.hpp"
#include "match_settings.hpp"
#include "pawn_token.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

namespace {
constexpr float kPawnSpeed = 125;  // scene units per second
}

void GameScript::movePawn(int index) {
    if (index < 0 || index >= static_cast<int>(pawns.size())) {
        runtime().reportError("no pawn " + std::to_string(index));
        return;
    }
    PawnEntry& pawn = pawns[static_cast<std::size_t>(index)];
    SideEntry& side = sideOf(pawn.side);
    const std::span<PawnEntry, 4> mates = pawnsOf(pawn.side);
    const std::vector<SceneObject*>& path = side.movementBlocks;
    int& s = pawn.steps;
    const int n = static_cast<int>(path.size());
    const int d = selectDiceNumAnimation;
    const int players = MatchSettings::of(runtime()).howManyPlayers;
    auto passTurn = [&] {
        if (std::optional<Side> next = nextSide(pawn.side, players)) playerTurn = *next;
    };
    // The squares s .. s + d - 1, each written into the record in turn, so that it ends with the
    // square the token stops on.
    auto walkPoints = [&] {
        std::vector<Vec3> points;
        points.reserve(static_cast<std::size_t>(d));
        for (int i = 0; i < d; ++i) {
            points.push_back(path[s + i]->position());
            pawn.square = path[s + i]->name;
        }
        return points;
    };

    playCue(SoundCues::of(runtime()).playerAudioSource);
    for (PawnEntry& mate : mates) {
        mate.border->setActive(false);
        setTapTarget(mate, false);
    }
    for (PawnEntry& mate : mates) mate.button->interactable = false;

    const bool ownTurn = playerTurn == pawn.side;
    if (ownTurn && n - s > d) {
        if (s < 1) {
            if (!(s == 0 && d == 6)) return;
            // Entry move: out of the base onto square 0; the 6 keeps the turn.
            pawn.square = path[0]->name;
            s = 1;
            playerTurn = pawn.side;
            currentPlayerName = pawn.index;
            requestMotion(pawn, {path[0]->position()});
            return;
        }
        // Walk.
        std::vector<Vec3> points = walkPoints();
        s += d;
        if (d == 6)
            playerTurn = pawn.side;
        else
            passTurn();
        currentPlayerName = pawn.index;
        requestMotion(pawn, std::move(points));
    } else if (ownTurn && n - s == d) {
        // Finishing move: onto the home square; the turn stays whatever the roll.
        std::vector<Vec3> points = walkPoints();
        s += d;
        playerTurn = pawn.side;
        requestMotion(pawn, std::move(points));
        side.totalInHouse += 1;
        runtime().log("Cool !!");
        pawn.button->enabled = false;
    } else {
        // Blocked: the roll overshoots the home square (or it is not this side's turn).
        runtime().log("You need " + std::to_string(n - s) + " to enter into the house.");
        int matesSteps = 0;
        for (const PawnEntry& mate : mates)
            if (&mate != &pawn) matesSteps += mate.steps;
        if (matesSteps != 0 || d == 6) return;
        passTurn();
        InitializeDice();
    }
}

void GameScript::requestMotion(const PawnEntry& pawn, std::vector<Vec3> points) {
    if (resumed_)
        if (auto* token = pawn.token->getComponent<PawnTokenScript>()) token->restingOnResume = false;
    TweenRequest request;
    request.target = pawn.token;
    request.points = std::move(points);
    request.speed = kPawnSpeed;
    request.duration = 2.0;
    // No curve has that bare name: the facility's default, ease-out exponential, is what moves.
    request.easing = easingByName("elastic");
    request.onCompleteTarget = &gameObject();
    request.onComplete = "InitializeDice";
    runtime().tweens().start(request, runtime().now());
}
