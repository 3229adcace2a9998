#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "board_rules.hpp"
#include "match_save.hpp"
#include "platform/motion/geometry.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/random.hpp"

class Button;
class Image;
class TriggerBox;
struct PawnSlot;
struct SideSlot;
struct SavedMatch;

// The board controller: one per board scene, holding the whole state of a match and the
// references to everything the match drives. Per-pawn and per-side fields keep their names one
// by one; every procedure over them is written once, over the tables of board_slots.hpp. The
// steps of the turn cycle live in a file each: board_setup, hand_over, dice_roll, eligibility,
// pawn_move, capture, win_detection and end_of_game.
class GameScript : public Component {
public:
    // --- the board record, in declaration order
    int totalBlueInHouse = 0, totalRedInHouse = 0, totalGreenInHouse = 0, totalYellowInHouse = 0;

    SceneObject *frameRed = nullptr, *frameGreen = nullptr, *frameBlue = nullptr, *frameYellow = nullptr;
    SceneObject *diceRedRef = nullptr, *diceGreenRef = nullptr, *diceBlueRef = nullptr,
                *diceYellowRef = nullptr;

    SceneObject *redPlayerI_Border = nullptr, *redPlayerII_Border = nullptr, *redPlayerIII_Border = nullptr,
                *redPlayerIV_Border = nullptr;
    SceneObject *greenPlayerI_Border = nullptr, *greenPlayerII_Border = nullptr,
                *greenPlayerIII_Border = nullptr, *greenPlayerIV_Border = nullptr;
    SceneObject *bluePlayerI_Border = nullptr, *bluePlayerII_Border = nullptr,
                *bluePlayerIII_Border = nullptr, *bluePlayerIV_Border = nullptr;
    SceneObject *yellowPlayerI_Border = nullptr, *yellowPlayerII_Border = nullptr,
                *yellowPlayerIII_Border = nullptr, *yellowPlayerIV_Border = nullptr;

    Vec3 redPlayerI_Pos, redPlayerII_Pos, redPlayerIII_Pos, redPlayerIV_Pos;
    Vec3 greenPlayerI_Pos, greenPlayerII_Pos, greenPlayerIII_Pos, greenPlayerIV_Pos;
    Vec3 bluePlayerI_Pos, bluePlayerII_Pos, bluePlayerIII_Pos, bluePlayerIV_Pos;
    Vec3 yellowPlayerI_Pos, yellowPlayerII_Pos, yellowPlayerIII_Pos, yellowPlayerIV_Pos;

    Button *RedPlayerI_Button = nullptr, *RedPlayerII_Button = nullptr, *RedPlayerIII_Button = nullptr,
           *RedPlayerIV_Button = nullptr;
    Button *GreenPlayerI_Button = nullptr, *GreenPlayerII_Button = nullptr, *GreenPlayerIII_Button = nullptr,
           *GreenPlayerIV_Button = nullptr;
    Button *BluePlayerI_Button = nullptr, *BluePlayerII_Button = nullptr, *BluePlayerIII_Button = nullptr,
           *BluePlayerIV_Button = nullptr;
    Button *YellowPlayerI_Button = nullptr, *YellowPlayerII_Button = nullptr,
           *YellowPlayerIII_Button = nullptr, *YellowPlayerIV_Button = nullptr;

    SceneObject *blueScreen = nullptr, *greenScreen = nullptr, *redScreen = nullptr, *yellowScreen = nullptr;

    std::string playerTurn = "RED";
    SceneObject* diceRoll = nullptr;
    Button* DiceRollButton = nullptr;
    SceneObject *redDiceRollPos = nullptr, *greenDiceRollPos = nullptr, *blueDiceRollPos = nullptr,
                *yellowDiceRollPos = nullptr;
    std::string lastRolledPlayer = "none";
    bool aiRolling = false;
    std::string currentPlayer = "none";
    std::string currentPlayerName = "none";

    SceneObject *redPlayerI = nullptr, *redPlayerII = nullptr, *redPlayerIII = nullptr,
                *redPlayerIV = nullptr;
    SceneObject *greenPlayerI = nullptr, *greenPlayerII = nullptr, *greenPlayerIII = nullptr,
                *greenPlayerIV = nullptr;
    SceneObject *bluePlayerI = nullptr, *bluePlayerII = nullptr, *bluePlayerIII = nullptr,
                *bluePlayerIV = nullptr;
    SceneObject *yellowPlayerI = nullptr, *yellowPlayerII = nullptr, *yellowPlayerIII = nullptr,
                *yellowPlayerIV = nullptr;

    int redPlayerI_Steps = 0, redPlayerII_Steps = 0, redPlayerIII_Steps = 0, redPlayerIV_Steps = 0;
    int greenPlayerI_Steps = 0, greenPlayerII_Steps = 0, greenPlayerIII_Steps = 0, greenPlayerIV_Steps = 0;
    int bluePlayerI_Steps = 0, bluePlayerII_Steps = 0, bluePlayerIII_Steps = 0, bluePlayerIV_Steps = 0;
    int yellowPlayerI_Steps = 0, yellowPlayerII_Steps = 0, yellowPlayerIII_Steps = 0,
        yellowPlayerIV_Steps = 0;

    int selectDiceNumAnimation = 0;

    std::vector<SceneObject*> redMovementBlocks, greenMovementBlocks, yellowMovementBlocks,
        blueMovementBlocks;

    std::unique_ptr<RandomGenerator> randomNo;

    SceneObject* confirmScreen = nullptr;
    SceneObject* gameCompletedScreen = nullptr;

    Sprite AIImageRollRef, RollImageRollRef;
    SceneObject* RollImageObjectRef = nullptr;
    SceneObject* DiceImageObjRef = nullptr;
    Image* diceImageRef = nullptr;
    std::vector<Sprite> DiceImagesList, diceAnimImagesRefList;

    bool exitOpen = false;
    std::vector<std::string> winnersList;
    // How often each face 1 to 6 has been rolled in this match.
    std::array<int, 6> rolled{};

    TriggerBox *redPlayerIB = nullptr, *redPlayerIIB = nullptr, *redPlayerIIIB = nullptr,
               *redPlayerIVB = nullptr;
    TriggerBox *greenPlayerIB = nullptr, *greenPlayerIIB = nullptr, *greenPlayerIIIB = nullptr,
               *greenPlayerIVB = nullptr;
    TriggerBox *bluePlayerIB = nullptr, *bluePlayerIIB = nullptr, *bluePlayerIIIB = nullptr,
               *bluePlayerIVB = nullptr;
    TriggerBox *yellowPlayerIB = nullptr, *yellowPlayerIIB = nullptr, *yellowPlayerIIIB = nullptr,
               *yellowPlayerIVB = nullptr;

    // The fast-forward button, and its pictures at normal speed and while it runs.
    SceneObject* fastForwardButton = nullptr;
    Sprite fastForwardSprite, fastForwardOnSprite;

    // --- scene start (board_setup.cpp)
    void Start() override;
    void setColliders();
    void enableDisableCollider(bool val);

    // --- hand-over (hand_over.cpp)
    void InitializeDice();
    void InitializeDiceDelay();
    void setDiceInteractableStatus();

    // --- roll (dice_roll.cpp)
    void DiceRoll();
    Routine rollDice();
    Routine diceAnimation(float delay, int imageNum);

    // --- eligibility and the computer's choice (eligibility.cpp)
    Routine PlayersNotInitialized();
    Routine movePlayer(std::vector<SceneObject*> list);

    // --- the pawn move handlers (pawn_move.cpp): one shared procedure, sixteen names
    void redPlayerI_UI();
    void redPlayerII_UI();
    void redPlayerIII_UI();
    void redPlayerIV_UI();
    void greenPlayerI_UI();
    void greenPlayerII_UI();
    void greenPlayerIII_UI();
    void greenPlayerIV_UI();
    void bluePlayerI_UI();
    void bluePlayerII_UI();
    void bluePlayerIII_UI();
    void bluePlayerIV_UI();
    void yellowPlayerI_UI();
    void yellowPlayerII_UI();
    void yellowPlayerIII_UI();
    void yellowPlayerIV_UI();

    // --- hand-over steps 2 and 3 (win_detection.cpp, capture.cpp)
    void winDetection();
    void captureStep();

    // --- end of match, replay and exit (end_of_game.cpp)
    Routine GameCompletedRoutine();
    void yesGameCompleted();
    void noGameCompleted();
    void ExitMethod();
    void yesMethod();
    void noMethod();

    // --- fast-forward (fast_forward.cpp): in a match against the computer once the person has
    // finished, the clock may run four times as fast until the winners panel shows.
    static constexpr double kFastForwardScale = 4;
    void FastForward();
    void offerFastForward();
    void endFastForward();
    // The board scene ends (or the game does): the match's analytics events are sent at once.
    void OnDestroy() override;
    // The back-key check, once per frame.
    void Update() override;
    bool wantsUpdate() const override { return true; }
    bool updatesOnlyOnInput() const override { return true; }

    // --- the match kept across the game being killed (match_resume.cpp)
    // Saves the match at a hand-over.
    void saveMatch();
    // Puts the board as a save found it, then carries on at its hand-over.
    void resumeMatch(const SavedMatch& match);
    Routine resumeAtHandOver(std::array<std::string, 16> squares);
    std::array<int, 4> pathLengths() const;

    // --- platform glue (board_setup.cpp, board_state.cpp)
    void bind(Binder& b) override;
    const OperationTable& operations() const override;
    void writeState(nlohmann::ordered_json& state) const override;

    // Whether a tap on the pawn's highlight border reaches its move handler: only while the game
    // waits for a person to choose between highlighted pawns, never while the choice routine is
    // about to move a pawn by itself (so one roll can never move a pawn twice).
    bool tapTargetLive(const PawnSlot& pawn) const;

private:
    // The last save, as a record and as its text: their room is reused by the next.
    SavedMatch saved_;
    std::string saveText_;
    // Whether this board resumed a saved match: only then may a token be resting where the save
    // put it, which its first move ends.
    bool resumed_ = false;

    void movePawn(const PawnSlot& pawn);
    void requestMotion(const PawnSlot& pawn, std::vector<Vec3> points);
    void clearSideSelection(const SideSlot& side);
    void setTapTarget(const PawnSlot& pawn, bool live);
};
