#include "scenes/carrom/PlayingScene.h"

#include <cmath>
#include <cstdlib>

#include "app_state/GS.h"
#include "app_state/MatchClock.h"
#include "backends/audio/Audio.h"
#include "backends/physics/CircleCollider2D.h"
#include "backends/physics/Physics2D.h"
#include "carrom/BoardScript.h"
#include "carrom/BoarderScript.h"
#include "carrom/CornerPocket.h"
#include "carrom/FineAim.h"
#include "carrom/OnlineMatch.h"
#include "carrom/RuleNumbers.h"
#include "carrom/Striker.h"
#include "carrom/Tags.h"
#include "carrom/Tokan.h"
#include "computer/Computer.h"
#include "computer/TableShotSimulator.h"
#include "engine/StrictNumber.h"
#include "engine/motion/Rotate.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/ViewTurn.h"
#include "scenes/SceneKit.h"
#include "scenes/carrom/AimGuide.h"
#include "scenes/carrom/CancelCue.h"
#include "scenes/carrom/FoulBannerReason.h"
#include "scenes/carrom/QueenHint.h"
#include "scenes/carrom/TableViews.h"
#include "scenes/carrom/TurnClock.h"
#include "shell/Settings.h"

namespace scenes {

// The static is made on the first call and shared from then on, so SetTuning and the builders work
// on the same object. It is handed out by plain reference with no range check; only SetTuning
// applies the ranges in the table below.
TableTuning& Tuning() {
    static TableTuning tuning;
    return tuning;
}

namespace {

// Every tuning value with the range the table still plays sensibly in:
// bounces and friction are fractions, sizes stay within the table, and
// masses, forces and drag stay positive so a shot always comes to rest.
struct TuningField {
    const char* name;
    // A pointer to the member, not to a value: it is applied to the shared tuning when a name
    // matches, which lets one loop set any of the floats in the table.
    float TableTuning::*value;
    engine::DecimalRange range;
};

const TuningField kTuningFields[] = {
    {"launchSpeedMin", &TableTuning::launchSpeedMin, {-20, 20}},
    {"launchSpeedMax", &TableTuning::launchSpeedMax, {5, 120}},
    {"computerForce", &TableTuning::computerForce, {1000, 100000}},
    {"strikerMass", &TableTuning::strikerMass, {1, 100}},
    {"strikerDrag", &TableTuning::strikerDrag, {0.2, 20}},
    {"strikerBounce", &TableTuning::strikerBounce, {0, 1}},
    {"pieceBounce", &TableTuning::pieceBounce, {0, 1}},
    {"borderBounce", &TableTuning::borderBounce, {0, 1}},
    {"friction", &TableTuning::friction, {0, 1}},
    {"restitutionThreshold", &TableTuning::restitutionThreshold, {0.01, 10}},
    {"pocketTriggerRadius", &TableTuning::pocketTriggerRadius, {1, 40}},
    {"subPocketTriggerRadius", &TableTuning::subPocketTriggerRadius, {10, 200}},
    {"bottomChildRadius", &TableTuning::bottomChildRadius, {0, 100}},
};

}  // namespace

// Takes one "name=value" text, such as "friction=0.3", and returns true once the value is stored.
// On failure nothing in the tuning changes and the reason goes to error, which may be null. On
// success error is left as it was, so callers should go by the return value. Names must match
// exactly, including case and spaces.
bool SetTuning(const std::string& assignment, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // The first '=' splits the text. Any later one stays in the value part and is left for the
    // number parser to judge.
    auto eq = assignment.find('=');
    if (eq == std::string::npos) return fail("expected name=value, got '" + assignment.substr(0, 40) + "'");
    const std::string name = assignment.substr(0, eq);
    for (const TuningField& f : kTuningFields) {
        if (name != f.name) continue;
        double value = 0;
        std::string why;
        // The range of the matching row goes in with the text, so "borderBounce=1.5" is measured
        // against 0 to 1. The parser's own reason is passed on with the name in front of it.
        if (!engine::ParseDecimal(assignment.substr(eq + 1), f.range, value, why))
            return fail(name + ": " + why);
        // The member access f.value binds tighter than .*, so this picks the row's member pointer
        // first and then applies it to the shared tuning. The value is parsed as a double and
        // narrowed here, after the check.
        Tuning().*f.value = static_cast<float>(value);
        return true;
    }
    // Reached only when no row matched. The list is built from the table, so it stays right when
    // rows are added, and the unknown name is cut to 40 characters to keep the message readable.
    std::string names;
    for (const TuningField& f : kTuningFields) names += std::string(names.empty() ? "" : ", ") + f.name;
    return fail("unknown tuning value '" + name.substr(0, 40) + "'; the names are " + names);
}

namespace {

using engine::Color;
using engine::Object;
using engine::Vector2;
using engine::Vector3;

// The table's skins, on the board's own object.
TableSkin* SkinOf(BoardScript* bs) {
    return bs->GetObject().GetComponent<TableSkin>();
}

constexpr float kAnchorScale =
    2.0f * board::kBaselineHalf / rules::kBaselineSpan;  // local x 0..253 spans the baseline
// Side of the whole square, frame included: the surface plus one frame width on each side. The
// board picture and the long sides of the borders both use it, so they end at the same outer edge.
constexpr float kBoardSize = 2 * (board::kSurfaceHalf + board::kFrame);
constexpr float kPanelY = 720;   // player panels, above and below the board
constexpr float kSliderY = 590;  // sliders, just outside the board

// Only the bounce differs between borders, pieces and striker; friction and the restitution
// threshold are shared by all three. The values are taken from the tuning at the moment of the
// call.
engine::PhysicsMaterial2D Material(float bounce) {
    engine::PhysicsMaterial2D m;
    m.bounciness = bounce;
    m.friction = Tuning().friction;
    m.restitutionThreshold = Tuning().restitutionThreshold;
    return m;
}

// The table is seen from above, so gravity is switched off and drag is what this body is given to
// slow it down. Rotation is frozen, so a collision does not spin the pictures. Pieces and striker
// both ask for continuous detection, which keeps a fast body from passing through a small one
// between two physics steps.
engine::Rigidbody2D* AddBody(Object* o, float mass, float drag, bool bullet) {
    auto* rb = o->AddComponent<engine::Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetFreezeRotation(true);
    rb->SetMass(mass);
    rb->SetDrag(drag);
    rb->SetCollisionDetection(bullet ? engine::CollisionDetectionMode2D::Continuous
                                     : engine::CollisionDetectionMode2D::Discrete);
    return rb;
}

// Borders: four solid boxes on the frame around the surface.
void BuildBorders(Object* boardPanel) {
    // Each box is centred half a frame outside the surface: with centre h + f/2 and thickness f it
    // covers h to h + f, so its inner face lies exactly on the surface edge. All four run the full
    // board length and overlap in the corners, which leaves no gap there.
    const float h = board::kSurfaceHalf, f = board::kFrame;
    struct Side {
        const char* name;
        Vector2 pos, size;
    } sides[] = {
        {"BorderLeft", {-(h + f / 2), 0}, {f, kBoardSize}},
        {"BorderRight", {h + f / 2, 0}, {f, kBoardSize}},
        {"BorderTop", {0, h + f / 2}, {kBoardSize, f}},
        {"BorderBottom", {0, -(h + f / 2)}, {kBoardSize, f}},
    };
    for (const Side& s : sides) {
        Object* o = MakeObject(boardPanel, s.name, s.pos);
        o->tag = tags::kBoarder;
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->SetSize(s.size);
        box->SetMaterial(Material(Tuning().borderBounce));
        auto* border = o->AddComponent<BoarderScript>();
        border->_sound = o->AddComponent<engine::SoundSource>();
    }
}

// Pockets: the drop triggers, and the wider "SubPokets" the computer aims into second.
std::vector<Object*> BuildPockets(Object* boardPanel) {
    std::vector<Object*> pockets;
    // Pocket centres sit in from both edges of the surface by the same inset, so one number gives
    // all four corners.
    const float c = board::kSurfaceHalf - board::kPocketInset;
    // This order sets the numbers in the object names and the order of the returned list, which
    // BuildPlaying hands to the Computer. Poket0 is top-left and Poket3 bottom-right.
    const Vector2 corners[] = {
        {-c, c}, {c, c}, {-c, -c}, {c, -c}};  // top-left, top-right, bottom-left, bottom-right
    int i = 0;
    for (Vector2 at : corners) {
        Object* p = MakeObject(boardPanel, "Poket" + std::to_string(i), at);
        p->tag = tags::kPokets;
        auto* trigger = p->AddComponent<engine::CircleCollider2D>();
        trigger->SetRadius(Tuning().pocketTriggerRadius);
        trigger->SetIsTrigger(true);
        p->AddComponent<CornerPocket>();
        pockets.push_back(p);

        // Shares the centre of the drop trigger but is a separate object with its own tag, so a
        // contact can be told apart by tag. It is not put in the returned list, which holds the
        // drop pockets only.
        Object* sub = MakeObject(boardPanel, "SubPoket" + std::to_string(i), at);
        sub->tag = tags::kSubPokets;
        auto* wide = sub->AddComponent<engine::CircleCollider2D>();
        wide->SetRadius(Tuning().subPocketTriggerRadius);
        wide->SetIsTrigger(true);
        ++i;
    }
    return pockets;
}

// The ring: the queen in the middle, six around it, twelve outside, colours alternating.
void BuildPieces(Object* container, BoardScript* bs) {
    const float d = 2 * board::kCoinRadius + 0.4f;  // a hair apart, so nothing starts overlapping
    struct Spot {
        Vector2 pos;
        bool light;
    };
    std::vector<Spot> spots;
    for (int k = 0; k < 6; ++k) {
        float a = engine::kPi / 3 * static_cast<float>(k);
        spots.push_back({{d * std::cos(a), d * std::sin(a)}, k % 2 == 0});
    }
    for (int k = 0; k < 12; ++k) {
        float a = engine::kPi / 6 * static_cast<float>(k);
        float r = k % 2 == 0 ? 2 * d : std::sqrt(3.0f) * d;
        spots.push_back({{r * std::cos(a), r * std::sin(a)}, k % 2 == 1});
    }

    auto makePiece = [&](const std::string& name, Vector2 pos, const std::string& tag,
                         const std::string& asset) {
        const float side = 2 * board::kCoinRadius * board::kPictureOverscan;
        engine::Image* img = MakeImage(container, name, asset, {side, side}, pos);
        Object* o = &img->GetObject();
        o->tag = tag;
        auto* col = o->AddComponent<engine::CircleCollider2D>();
        col->SetRadius(board::kCoinRadius);
        col->SetMaterial(Material(Tuning().pieceBounce));
        AddBody(o, Tokan::kHeavyMass, Tokan::kHeavyDrag, true);
        o->AddComponent<engine::SoundSource>();
        Tokan* t = o->AddComponent<Tokan>();
        bs->AllTokans.push_back(t);
        return img;
    };

    // The computer keeps the lines of the pieces it strikes clear of these
    // rings round the other side's colour: round the light pieces for the top
    // side, round the dark ones when it plays the bottom side too.
    auto addGuard = [](engine::Image* img, const char* tag) {
        Object* child = MakeObject(&img->GetObject(), tag);
        child->tag = tag;
        auto* guard = child->AddComponent<engine::CircleCollider2D>();
        guard->SetRadius(Tuning().bottomChildRadius);
        guard->SetIsTrigger(true);
        child->AddComponent<FollowColliderEnabled>();
    };
    const bool computerBottom = GS::Inst() && (GS::Inst()->isDemo || GS::Inst()->bottomIsComputer);
    int light = 0, dark = 0;
    for (const Spot& s : spots) {
        if (s.light) {
            engine::Image* img = makePiece("White" + std::to_string(++light), s.pos, tags::kBottomTokan,
                                           "carrom/coin_light_classic.svg");
            SkinOf(bs)->MyPieces.push_back(img);
            addGuard(img, tags::kBottomTokanChild);
        } else {
            engine::Image* img = makePiece("Black" + std::to_string(++dark), s.pos, tags::kTopTokan,
                                           "carrom/coin_dark_classic.svg");
            if (computerBottom) addGuard(img, tags::kTopTokanChild);
        }
    }
    engine::Image* queen = makePiece("Queen", {0, 0}, tags::kKingTokan, "carrom/queen_classic.svg");
    bs->KingTokanObj = &queen->GetObject();
}

void BuildStriker(Object* boardPanel, BoardScript* bs, engine::Camera* cam) {
    const float y = board::kBaselineY, x0 = -board::kBaselineHalf;
    bs->BottomStrikerParent = MakeObject(boardPanel, "BottomStrikerParent", {x0, -y});
    bs->TopStrikerParent = MakeObject(boardPanel, "TopStrikerParent", {x0, y});
    for (Object* a : {bs->BottomStrikerParent, bs->TopStrikerParent})
        a->SetLocalScale({kAnchorScale, kAnchorScale, 1});

    Object* so = MakeObject(bs->BottomStrikerParent, "Striker", {rules::kBaselineSpan / 2, 0});
    auto* col = so->AddComponent<engine::CircleCollider2D>();
    col->SetRadius(board::kStrikerRadius / kAnchorScale);
    col->SetMaterial(Material(Tuning().strikerBounce));
    col->SetIsTrigger(true);
    auto* rb = AddBody(so, Tuning().strikerMass, Tuning().strikerDrag, true);
    so->AddComponent<engine::SoundSource>();
    Striker* st = so->AddComponent<Striker>();
    st->rb = rb;
    st->cam = cam;
    st->strikerRange[0] = 0.55f;
    st->strikerRange[1] = 1.35f;
    st->indicatorRange[0] = 40;
    st->indicatorRange[1] = 330;

    // Pictures live in canvas units under a child that undoes the anchor's stretch.
    Object* body = MakeObject(so, "Body");
    body->SetLocalScale({1 / kAnchorScale, 1 / kAnchorScale, 1});
    st->canvas = body;
    engine::Image* glow = MakeImage(body, "TurnGlow", "carrom/turn_glow.svg", {120, 120});
    glow->GetObject().AddComponent<Pulse>()->amplitude = 0.1f;
    st->turnGlow = &glow->GetObject();
    engine::Image* ring = MakeImage(body, "AimRing", "carrom/aim_ring.svg", {200, 200});
    st->strikerRotaterRect = &ring->GetObject();
    engine::Image* pointer =
        MakeImage(body, "StrengthPointer", "carrom/strength_pointer.svg", {55, 40}, {0, 34});
    pointer->pivot = {0.5f, 0.0f};
    st->pointIndicatorRect = &pointer->GetObject();
    // A generous invisible grip: the striker is small under a finger.
    engine::Image* grip = MakeRect(body, "Grip", Color::Clear(), {120, 120});
    grip->raycastTarget = true;
    engine::Image* pic = MakeImage(body, "StrikerImage", "carrom/striker_classic.svg",
                                   {2 * board::kStrikerRadius * board::kPictureOverscan,
                                    2 * board::kStrikerRadius * board::kPictureOverscan});
    SkinOf(bs)->Strikers.push_back(pic);
    engine::Image* blocked = MakeImage(body, "CannotShoot", "carrom/cannot_shoot.svg", {80, 80});
    st->disabledImg = &blocked->GetObject();
    st->_linePoint = MakeObject(body, "LinePoint");
    Object* aimLine = MakeObject(boardPanel->Parent(), "AimLine");
    st->_lineRender = aimLine->AddComponent<engine::LineRenderer>();
    st->_lineRender->width = 0.025f;
    st->_lineRender->color = Color::Hex(0xffffff, 0.75f);
    st->_lineRender->outlineWidth = 0.018f;
    st->_lineRender->outlineColor = Color::Hex(0x1e120a, 0.45f);
    ring->GetObject().SetActive(false);
    pointer->GetObject().SetActive(false);
    blocked->GetObject().SetActive(false);
    bs->striker = st;
}

// Thin light lines with a dark edge, as the aim line, a little fainter: the
// guide is advice under the player's own line.
void BuildAimGuide(Object* boardPanel, BoardScript* bs) {
    Object* o = MakeObject(boardPanel, "AimGuide");
    auto* guide = o->AddComponent<AimGuide>();
    guide->board.Reset(bs);
    auto line = [&](const char* name) {
        auto* l = MakeObject(o, name)->AddComponent<engine::LineRenderer>();
        l->width = 0.018f;
        l->color = Color::Hex(0xffffff, 0.8f);
        l->outlineWidth = 0.014f;
        l->outlineColor = Color::Hex(0x1e120a, 0.35f);
        l->GetObject().SetActive(false);
        return l;
    };
    guide->path = line("AimPath");
    guide->onward = line("AimOnward");
    const float ghost = 2 * board::kStrikerRadius;
    guide->ghost = MakeImage(o, "AimGhost", "carrom/aim_ghost.svg", {ghost, ghost})->GetObjectPtr();
    guide->ghost->SetActive(false);
}

// The words on a dark pill, as the table's other small notes.
void BuildCancelCue(Object* boardPanel, BoardScript* bs) {
    auto* cue = MakeObject(boardPanel, "CancelCue")->AddComponent<CancelCue>();
    cue->board.Reset(bs);
    cue->pointer = bs->striker->pointIndicatorRect->GetComponent<engine::Image>();
    cue->live = cue->pointer->sprite;
    cue->off = engine::LoadSprite("carrom/strength_pointer_off.svg");
    engine::Image* pill = MakeRect(&cue->GetObject(), "CancelNote", Color::Hex(0x1e120a, 0.6f), {340, 60});
    engine::Text* words =
        MakeText(&pill->GetObject(), "Text", CancelCue::kText, 36, {320, 54}, {0, 0}, Color::Hex(0xf1e2c8));
    words->bestFit = true;
    cue->label = &pill->GetObject();
    cue->label->SetActive(false);
}

engine::Slider* BuildSlider(Object* parent, const std::string& name, float y, BoardScript* bs,
                            bool isBottom) {
    Object* o = MakeObject(parent, name, {0, y});
    engine::Image* hit = o->AddComponent<engine::Image>();
    // The whole band between the board and the seat answers, taller than the knob.
    hit->size = {2 * board::kBaselineHalf + 110, 124};
    hit->color = Color::Clear();
    MakeRect(o, "Track", Color::Hex(0x2a160a, 0.85f), {2 * board::kBaselineHalf, 14});
    MakeRect(o, "TrackShine", Color::Hex(0xd9a860, 0.55f), {2 * board::kBaselineHalf - 8, 4}, {0, 3});
    // At least 48 px at the default window (half the canvas): a thumb's width.
    engine::Image* handle = MakeImage(o, "Handle", "carrom/striker_classic.svg", {100, 100});
    SkinOf(bs)->Strikers.push_back(handle);
    auto* s = o->AddComponent<engine::Slider>();
    s->trackWidth = 2 * board::kBaselineHalf;
    s->handle.Reset(&handle->GetObject());
    engine::Ref<BoardScript> board(bs);
    s->onValueChanged = [board, isBottom](float) {
        if (board) board->UpdateSlider(isBottom);
    };
    s->onPress = [board] {
        if (board) board->onSliderEvents(0);
    };
    s->onRelease = [board] {
        if (board) board->onSliderEvents(1);
    };
    s->SetValueWithoutNotify(0.5f);
    return s;
}

struct Seat {
    engine::Object* root;
    engine::Image* avatar;
    engine::Text* name;
    engine::Text* score;
    engine::Image* turnBar;
    engine::Text* clock;
};

Seat BuildSeat(Object* canvas, const std::string& name, float y, int side) {
    Object* seat = MakeObject(canvas, name, {-250, y});
    MakeImage(seat, "Panel", "ui/player_panel.svg", {480, 140});
    engine::Image* avatar = MakeImage(seat, "Avatar", "", {112, 112}, {-170, 0});
    // The colour this side plays, as a badge on the avatar's corner.
    MakeImage(seat, "ColourRing", "carrom/colour_badge.svg", {58, 58}, {-124, -38});
    engine::Image* colour = MakeImage(seat, "Colour", "", {44, 44}, {-124, -38});
    auto* marker = colour->GetObject().AddComponent<SeatColour>();
    marker->marker = colour;
    marker->side = side;
    engine::Text* label = MakeText(seat, "Name", "", 36, {200, 60}, {-15, 30});
    label->bold = true;
    label->bestFit = true;
    label->align = engine::TextAlign::Left;
    // The score text's markup names small sizes (<size=20> for FreeStyle points): 2.6 canvas units each.
    engine::Text* score =
        MakeText(seat, ScoreText::kScore, "0", 17, {130, 64}, {165, 30}, Color::Hex(0xffd66b));
    score->sizeUnit = 2.6f;
    score->bold = true;
    score->bestFit = true;
    score->align = engine::TextAlign::Right;
    MakeImage(seat, "TurnBarBack", "ui/turn_bar_back.svg", {270, 26}, {40, -32});
    engine::Image* bar = MakeImage(seat, "TurnBar", "ui/turn_bar.svg", {270, 26}, {40, -32});
    bar->fillMethod = engine::FillMethod::Horizontal;
    bar->fillAmount = 0;
    // The turn's seconds at the bar's end, in the score's gold.
    engine::Text* clock = MakeText(seat, "TurnSeconds", "", 36, {56, 44}, {206, -32}, Color::Hex(0xffd66b));
    clock->bold = true;
    clock->align = engine::TextAlign::Right;
    return {seat, avatar, label, score, bar, clock};
}

// A tray spot beside a seat, where pocketed pieces come to rest and lie in
// view, above the tray's picture.
Object* BuildTray(Object* canvas, const std::string& name, Vector2 at, Vector2 size, const std::string& asset,
                  BoardScript* bs, int side, bool queen) {
    Object* spot = MakeObject(canvas, name, at);
    MakeImage(spot, "Tray", asset, size);
    auto* view = spot->AddComponent<TrayView>();
    view->board.Reset(bs);
    view->side = side;
    view->queen = queen;
    return spot;
}

// Returns the root, which shows or hides the whole pop-up, and gives the inner panel through
// panelOut, which must not be null. The root is left active, so the caller hides it once the
// contents are in. The dimmer is made first and so lies behind the panel.
Object* BuildPopupPanel(Object* canvas, const std::string& name, const std::string& title,
                        Object** panelOut) {
    Object* root = MakeObject(canvas, name);
    engine::Image* dim = MakeRect(root, "Dim", Color::Hex(0x000000, 0.6f), {kCanvasWidth, kCanvasHeight});
    dim->raycastTarget = true;  // the table under a pop-up takes no touches
    engine::Image* panel = MakeImage(root, "Panel", "ui/popup_panel.svg", {860, 1050});
    *panelOut = &panel->GetObject();
    engine::Text* heading = MakeText(*panelOut, "Title", title, 54, {560, 90}, {0, 442});  // on the ribbon
    heading->bold = true;
    heading->bestFit = true;
    return root;
}

}  // namespace

void BuildPlaying(engine::Engine& eng) {
    engine::Camera* cam = nullptr;
    Object* canvas = MakeCameraAndCanvas(eng, &cam);
    MakeBackground(canvas);

    // --- The board panel: the table and its controller ------------------------
    engine::Image* boardImage =
        MakeImage(canvas, "BoardPanel", "carrom/board_classic.svg", {kBoardSize, kBoardSize});
    boardImage->raycastTarget = true;
    Object* boardPanel = &boardImage->GetObject();
    BoardScript* bs = boardPanel->AddComponent<BoardScript>();
    boardPanel->AddComponent<FineAim>()->board = bs;
    // Before the seats' colour markers, which show the skinned pieces as they start.
    TableSkin* skin = boardPanel->AddComponent<TableSkin>();
    skin->board.Reset(bs);
    skin->BoardImage = boardImage;
    boardPanel->AddComponent<MatchClock>();  // the statistics time the match from here
    // Where the settings put the rate-us pop-up when there is no dashboard.
    Settings::MatchBoard() = engine::Ref<Object>(boardPanel);
    bs->_maincam = cam;
    bs->multiplier[0] = Tuning().launchSpeedMin;
    bs->multiplier[1] = Tuning().launchSpeedMax;
    bs->speed = Tuning().computerForce;

    BuildBorders(boardPanel);
    std::vector<Object*> pockets = BuildPockets(boardPanel);

    bs->tokanContainer = MakeObject(boardPanel, "TokanContainer");
    BuildPieces(bs->tokanContainer, bs);
    engine::Image* kingGlow = MakeImage(bs->KingTokanObj, "QueenGlow", "carrom/queen_glow.svg", {110, 110});
    kingGlow->GetObject().AddComponent<Pulse>()->amplitude = 0.15f;
    kingGlow->GetObject().SetActive(false);
    bs->kingGlowAnimObj = &kingGlow->GetObject();

    Object* lineObj = MakeObject(boardPanel, "GuideLine");
    bs->line = lineObj->AddComponent<engine::LineRenderer>();
    // White with a dark edge: the guide reads on the light and the dark boards.
    bs->line->color = Color::Hex(0xffffff, 0.9f);
    bs->line->outlineWidth = 0.018f;
    bs->line->outlineColor = Color::Hex(0x1e120a, 0.5f);
    Object* secLineObj = MakeObject(boardPanel, "SecondLine");
    bs->secLine = secLineObj->AddComponent<engine::LineRenderer>();
    secLineObj->SetActive(false);
    bs->LineTouchObj = MakeImage(boardPanel, "LineTouch", "carrom/aim_ring.svg", {30, 30})->GetObjectPtr();
    BuildAimGuide(boardPanel, bs);

    // The striker's trail lies on the board, under the striker.
    Object* trailLayer = MakeObject(boardPanel, "StrikerTrail");
    BuildStriker(boardPanel, bs, cam);
    BuildCancelCue(boardPanel, bs);
    auto* trail = trailLayer->AddComponent<StrikerTrail>();
    trail->board.Reset(bs);
    trail->layer = trailLayer;
    trail->dot = engine::LoadSprite("carrom/trail_dot.svg");
    engine::Image* foul = MakeImage(boardPanel, "FoulBanner", "ui/foul_banner.svg", {720, 198});
    // Why, on a strip under the banner's word.
    engine::Image* reasonStrip =
        MakeRect(&foul->GetObject(), "ReasonStrip", Color::Hex(0x3a0204, 0.85f), {640, 64}, {0, -122});
    auto* reason = foul->GetObject().AddComponent<FoulBannerReason>();
    reason->board.Reset(bs);
    reason->strip = &reasonStrip->GetObject();
    reason->text =
        MakeText(&reasonStrip->GetObject(), "Reason", "", 34, {620, 56}, {0, 0}, Color::Hex(0xfff2d8));
    reason->text->bold = true;
    reason->text->bestFit = true;
    foul->GetObject().SetActive(false);
    // On the board's object: the banner's own is hidden while folded.
    auto* foulBanner = boardPanel->AddComponent<FoulBanner>();
    foulBanner->board.Reset(bs);
    foulBanner->FoulObj = &foul->GetObject();

    // --- Around the board: sliders, seats, trays, buttons ----------------------
    bs->bottomSlider = BuildSlider(canvas, "BottomSlider", -kSliderY, bs, true);
    bs->topSlider = BuildSlider(canvas, "TopSlider", kSliderY, bs, false);

    Seat bottom = BuildSeat(canvas, ScoreText::kSeat[0], -kPanelY, 0);
    Seat top = BuildSeat(canvas, ScoreText::kSeat[1], kPanelY, 1);
    bs->Player1Img = bottom.avatar;
    bs->Player2Img = top.avatar;
    bs->player1NameText = bottom.name;
    bs->player2NameText = top.name;
    for (const Seat* seat : {&bottom, &top}) {
        auto* view = seat->score->GetObject().AddComponent<ScoreText>();
        view->board.Reset(bs);
        view->text = seat->score;
        view->side = seat == &bottom ? 0 : 1;
    }
    bs->Player1TurnImg = bottom.turnBar;
    bs->Player2TurnImg = top.turnBar;
    for (const Seat* seat : {&bottom, &top}) {
        auto* clock = seat->root->AddComponent<TurnClock>();
        clock->board.Reset(bs);
        clock->text = seat->clock;
        clock->side = seat == &bottom ? 0 : 1;
    }

    // Nine pieces side by side in a tray, and the queen's tray beside it.
    bs->bottomRef =
        BuildTray(canvas, "BottomTray", {212, -kPanelY}, {424, 84}, "carrom/tray.svg", bs, 0, false);
    bs->topRef = BuildTray(canvas, "TopTray", {212, kPanelY}, {424, 84}, "carrom/tray.svg", bs, 1, false);
    bs->bottomKingRef =
        BuildTray(canvas, "BottomQueenTray", {474, -kPanelY}, {84, 84}, "carrom/tray_small.svg", bs, 0, true);
    bs->topKingRef =
        BuildTray(canvas, "TopQueenTray", {474, kPanelY}, {84, 84}, "carrom/tray_small.svg", bs, 1, true);

    Object* points = MakeObject(canvas, "FreeStylePoints", {250, -kPanelY});
    MakeImage(points, "Back", "carrom/tray.svg", {440, 84});
    MakeText(points, "Legend",
             "<color=#f4ead8>WHITE 20</color>  <color=#9a8f80>BLACK 10</color>  "
             "<color=#ff6b6b>QUEEN 50</color>",
             26, {420, 40});
    points->SetLocalScale(Vector3::Zero());
    bs->freeStylePointsRef = points;

    engine::Ref<BoardScript> board(bs);
    auto onClick = [board](const std::string& command) {
        if (board) board->onPlayingBtnClick(command);
    };
    MakeButton(canvas, "BackButton", "ui/icon_back.svg", {110, 110}, {-470, -880}, onClick, "back");
    // Esc in a match asks whether to leave, as the back button does.
    boardPanel->AddComponent<engine::BackHandler>()->onBack = [board] {
        if (board) board->onPlayingBtnClick("back");
    };
    MakeButton(canvas, "SettingsButton", "ui/icon_settings.svg", {110, 110}, {470, -880}, onClick, "setting");

    // --- What a shot looks like: drops, hard hits, turn cues --------------------
    Object* fx = MakeObject(canvas, "TableFx");
    auto* pocketFx = fx->AddComponent<PocketFx>();
    pocketFx->board.Reset(bs);
    pocketFx->layer = fx;
    Object* sparkObj = MakeObject(fx, "DropSparks");
    auto* sparks = sparkObj->AddComponent<engine::ParticleBurst>();
    sparks->sprite = engine::LoadSprite("ui/spark.svg");
    sparks->colors = {Color::Hex(0xfff2b0), Color::Hex(0xffd24a), Color::Hex(0xffffff)};
    sparks->count = 22;
    sparks->lifetime = 0.55f;
    sparks->speed = 420;
    sparks->gravity = 0;
    sparks->particleSize = 18;
    pocketFx->sparks = sparks;
    engine::Image* flash = MakeImage(fx, "HitFlash", "ui/spark.svg", {110, 110});
    flash->GetObject().SetActive(false);
    auto* hitFlash = bs->striker->GetObject().AddComponent<HitFlash>();
    hitFlash->flash = &flash->GetObject();

    Object* cues = MakeObject(canvas, "TurnCues");
    auto* cue = cues->AddComponent<TurnCue>();
    cue->board.Reset(bs);
    engine::Image* banner = MakeImage(cues, "TurnBanner", "ui/turn_banner.svg", {640, 176}, {0, -250});
    cue->banner = &banner->GetObject();
    cue->bannerText = MakeText(cue->banner, "Text", "", 58, {480, 90}, {0, 6});
    cue->bannerText->bold = true;
    cue->bannerText->bestFit = true;
    engine::Image* toast = MakeImage(cues, "Toast", "ui/toast.svg", {760, 110}, {0, 0});
    cue->toast = &toast->GetObject();
    cue->toastText = MakeText(cue->toast, "Text", "", 40, {700, 80}, {0, 0}, Color::Hex(0xfff2d8));
    cue->toastText->bold = true;
    cue->toastText->bestFit = true;

    // The queen's cover and its outcome, between the top baseline and the ring, clear of the foul banner.
    engine::Image* queenCard = MakeImage(cues, "QueenHint", "ui/toast.svg", {860, 130}, {0, 200});
    auto* queenHint = cues->AddComponent<QueenHint>();
    queenHint->board.Reset(bs);
    queenHint->card = &queenCard->GetObject();
    queenHint->text = MakeText(queenHint->card, "Text", "", 38, {800, 100}, {0, 0}, Color::Hex(0xffe08a));
    queenHint->text->bold = true;
    queenHint->text->wrap = true;
    queenHint->text->bestFit = true;

    // The first match's hint: the three gestures, over the far half of the table, clear of the striker.
    engine::Image* hintCard = MakeImage(cues, "GestureHint", "ui/hint_card.svg", {960, 520}, {0, 200});
    cue->hint = &hintCard->GetObject();
    MakeText(cue->hint, "Title", "HOW TO SHOOT", 46, {600, 64}, {0, 200}, Color::Hex(0xffe08a))->bold = true;
    struct Step {
        const char* icon;
        const char* title;
        const char* line;
        float x;
    } steps[] = {{"ui/hint_slide.svg", "1  SLIDE", "Place the striker\nwith the slider", -300},
                 {"ui/hint_pull.svg", "2  PULL BACK", "Drag away from\nwhere you aim", 0},
                 {"ui/hint_release.svg", "3  LET GO", "Further back is\na harder shot", 300}};
    for (const Step& step : steps) {
        MakeImage(cue->hint, std::string("Icon") + step.title, step.icon, {130, 130}, {step.x, 100});
        MakeText(cue->hint, std::string("Step") + step.title, step.title, 34, {280, 50}, {step.x, 10})->bold =
            true;
        MakeText(cue->hint, std::string("Line") + step.title, step.line, 26, {280, 80}, {step.x, -50},
                 Color::Hex(0xf1e2c8));
    }
    // The desktop's fine control, under the three gestures.
    MakeText(cue->hint, "Keys",
             "Keys: Left/Right slide the striker.\nPulling: Up/Down or the wheel turn the aim finely.", 30,
             {900, 90}, {0, -175}, Color::Hex(0xffe08a));
    engine::Ref<TurnCue> cueRef(cue);
    auto closeHint = [cueRef](const std::string&) {
        if (cueRef) cueRef->CloseHint();
    };
    MakeButton(cue->hint, "GotIt", "ui/button_green.svg", {200, 70}, {340, 200}, closeHint, "gotit",
               "GOT IT");
    auto* hintBack = cue->hint->AddComponent<engine::BackHandler>();
    hintBack->takesPointer = false;  // it lies over the table: the aim under it goes on
    hintBack->onBack = [cueRef] {
        if (cueRef) cueRef->CloseHint();
    };

    // --- Pop-ups and the celebration -------------------------------------------
    Object* winPanel = nullptr;
    bs->WinnerPopup = BuildPopupPanel(canvas, "WinnerPopup", "MATCH OVER", &winPanel);
    // Rays turn slowly behind the trophy of a win.
    engine::Image* rays = MakeImage(winPanel, "Rays", "ui/rays.svg", {560, 560}, {0, 200});
    Rotate* spin = rays->GetObject().AddComponent<Rotate>();
    spin->isZAxis = true;
    spin->speed = 0.25f;  // 25 degrees a second
    engine::Image* trophy = MakeImage(winPanel, "Trophy", "ui/trophy.svg", {300, 300}, {0, 200});
    engine::Text* wonText = MakeText(winPanel, "WonText", "", 56, {720, 130}, {0, -10}, Color::Hex(0x4a2a10));
    wonText->bold = true;
    wonText->bestFit = true;  // "CONGRATULATIONS " + a name + " WON" can be long
    engine::Text* scoreLine =
        MakeText(winPanel, "ScoreLine", "", 50, {720, 80}, {0, -120}, Color::Hex(0x7a3a10));
    scoreLine->bold = true;
    scoreLine->bestFit = true;
    engine::Text* ruleLine =
        MakeText(winPanel, "RuleLine", "", 32, {720, 50}, {0, -190}, Color::Hex(0x6b4a2a));
    ruleLine->bestFit = true;
    auto* summary = bs->WinnerPopup->AddComponent<WinnerSummary>();
    summary->board.Reset(bs);
    summary->scoreText = scoreLine;
    summary->ruleText = ruleLine;
    summary->picture = trophy;
    summary->rays = &rays->GetObject();
    summary->winPicture = trophy->sprite;
    summary->lossPicture = engine::LoadSprite("ui/loss.svg");
    MakeButton(winPanel, "Restart", "ui/button_green.svg", {330, 110}, {-180, -330}, onClick, "restart",
               "PLAY AGAIN");
    MakeButton(winPanel, "Leave", "ui/button_blue.svg", {330, 110}, {180, -330}, onClick, "leave", "MENU");
    bs->WinnerPopup->SetActive(false);

    Object* alertPanel = nullptr;
    bs->AlertPopup = BuildPopupPanel(canvas, "AlertPopup", "LEAVE MATCH?", &alertPanel);
    alertPanel->SetLocalScale({0.8f, 0.62f, 1});
    bs->AlertBgPopup = alertPanel;
    engine::Text* ask =
        MakeText(alertPanel, "Question", "Back to the menu?", 64, {760, 160}, {0, 140}, Color::Hex(0x4a2a10));
    ask->bold = true;
    MakeText(alertPanel, "Note", "The game in progress will be lost.", 40, {760, 80}, {0, 20},
             Color::Hex(0x6b4a2a));
    MakeButton(alertPanel, "Yes", "ui/button_red.svg", {330, 120}, {-180, -250}, onClick, "leave", "LEAVE");
    MakeButton(alertPanel, "No", "ui/button_green.svg", {330, 120}, {180, -250}, onClick, "leaveCancel",
               "STAY");
    // Open, it holds Esc (which keeps the match) and cancels an aim under way.
    bs->AlertPopup->AddComponent<engine::BackHandler>()->onBack = [board] {
        if (board) board->onPlayingBtnClick("leaveCancel");
    };
    bs->AlertPopup->SetActive(false);

    Object* confetti = MakeObject(canvas, "WinParticles", {0, 300});
    auto* burst = confetti->AddComponent<engine::ParticleBurst>();
    burst->sprite = engine::LoadSprite("ui/confetti.svg");
    burst->colors = {Color::Hex(0xffd24a), Color::Hex(0xff5a5a), Color::Hex(0x4ad1ff), Color::Hex(0x7cff6b),
                     Color::Hex(0xff8be0)};
    burst->count = 360;
    burst->lifetime = 3.4f;
    // On the confetti's object, always active: the pop-up's own is hidden until it opens.
    auto* message = confetti->AddComponent<WinnerMessage>();
    message->board.Reset(bs);
    message->wonText = wonText;
    message->_winParticles = burst;

    std::vector<CornerPocket*> cornerPockets;
    for (Object* p : pockets) cornerPockets.push_back(p->GetComponent<CornerPocket>());
    bs->BuildTable(cornerPockets);

    // --- The computer opponent ---------------------------------------------------
    Object* robo = MakeObject(canvas, "Computer");
    Computer* computer = robo->AddComponent<Computer>();
    computer->pokets = pockets;
    if (GS::Inst()) computer->levels = {GS::Inst()->bottomComputerLevel, GS::Inst()->computerLevel};
    computer->surfaceHalf = board::kSurfaceHalf * kCanvasToWorld;
    // The planning levels play their shots on copies of the live table.
    computer->simulatorFor =
        [b = engine::Ref<BoardScript>(bs)](int side) -> std::unique_ptr<planner::ShotSimulator> {
        if (!b) return nullptr;
        const auto radius = [](const engine::Object& o) {
            const auto* c = o.GetComponent<engine::CircleCollider2D>();
            return c ? c->WorldRadius() : 0.0f;
        };
        const float piece = b->AllTokans.empty() ? 0.0f : radius(b->AllTokans.front()->GetObject());
        const float strikerRadius = b->striker ? radius(b->striker->GetObject()) : 0.0f;
        return std::make_unique<TableShotSimulator>(b->table(), side, strikerRadius, piece);
    };
    bs->robo = [c = engine::Ref<Computer>(computer)](int side) {
        if (c) c->TakeTurn(side);
    };

    // --- A match against a friend on another computer ------------------------------
    if (GS::Inst() && GS::Inst()->online) BuildOnlineMatch(canvas, bs);
}

void SeeFromTopSeat(BoardScript& board) {
    Object& boardPanel = board.GetObject();
    auto turn = [&boardPanel](Object* o, bool upright) {
        if (!o || o->GetComponent<engine::ViewTurn>()) return;
        auto* t = o->AddComponent<engine::ViewTurn>();
        t->about.Reset(&boardPanel);
        t->keepUpright = upright;
    };
    // The table and everything drawn on it in the table's own places.
    turn(&boardPanel, false);
    for (engine::Slider* s : {board.bottomSlider, board.topSlider})
        if (s) turn(&s->GetObject(), false);
    if (board.striker && board.striker->_lineRender) turn(&board.striker->_lineRender->GetObject(), false);
    if (Object* canvas = boardPanel.Parent()) turn(canvas->Find("TableFx"), false);
    // The foul banner's words read the right way up, on the table.
    if (auto* banner = boardPanel.GetComponent<FoulBanner>(); banner && banner->FoulObj)
        banner->FoulObj->AddComponent<engine::ViewTurn>();
    // The seats change ends, each upright: this player's below the table. The
    // trays go with them, so a pocketed piece still flies into its own tray.
    for (engine::Image* avatar : {board.Player1Img, board.Player2Img})
        if (avatar) turn(avatar->GetObject().Parent(), true);
    for (Object* tray :
         {board.bottomRef, board.topRef, board.bottomKingRef, board.topKingRef, board.freeStylePointsRef})
        turn(tray, true);
}

void BuildOnlineMatch(Object* canvas, BoardScript* board) {
    // Both tables are set up alike: the ring turned as the host's seed says.
    board->ringAngle = GS::Inst()->online->MatchSeed() % 360;
    Object* root = MakeObject(canvas, "OnlineMatch");
    auto* match = root->AddComponent<OnlineMatch>();
    match->board = board;
    // The card over the far half of the table while the other player is away,
    // as the first match's hint lies there: the table under it stays in view.
    Object* banner = MakeObject(root, "OnlineBanner", {0, 300});
    MakeImage(banner, "Card", "ui/hint_card.svg", {960, 360})->raycastTarget = true;
    match->Banner = banner;
    match->BannerTitle = MakeText(banner, "Title", "", 46, {820, 64}, {0, 112}, Color::Hex(0xffe08a));
    match->BannerTitle->bold = true;
    match->BannerText = MakeText(banner, "Text", "", 36, {860, 100}, {0, 30}, Color::Hex(0xfff2d8));
    match->BannerText->bestFit = true;
    match->BannerText->wrap = true;
    Object* buttons = MakeObject(banner, "ClaimButtons", {0, -95});
    match->ClaimButtons = buttons;
    engine::Ref<OnlineMatch> ref(match);
    auto on = [ref](const std::string& s) {
        if (ref) ref->onOnlineBtnClick(s);
    };
    for (engine::Button* b :
         {MakeButton(buttons, "Claim", "ui/button_green.svg", {400, 110}, {-215, 0}, on, "claim",
                     "CLAIM THE WIN"),
          MakeButton(buttons, "Leave", "ui/button_red.svg", {400, 110}, {215, 0}, on, "leave", "LEAVE")})
        b->GetObject().GetComponentInChildren<engine::Text>()->bestFit = true;
    buttons->SetActive(false);
    banner->SetActive(false);
    // The guest plays the top side, and sees it at the bottom as the host sees theirs.
    if (GS::Inst()->online->GetRole() == online::Role::Guest) SeeFromTopSeat(*board);
}

}  // namespace scenes
