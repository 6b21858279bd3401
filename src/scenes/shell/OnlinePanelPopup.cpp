/*
 * Builds the online pop-up with its four pages, the pop-up that offers to resume a match, and
 * scenes that open the online pop-up at a chosen page. The buttons hold no logic: each sends a
 * short command string to onOnlineClick or onResumeClick, so a string changed here must change in
 * the component too. The builders store the widgets in the components' fields and leave both
 * pop-ups inactive. The scenes build the dashboard first, and a helper component then sends the
 * same commands when it starts.
 */
#include "scenes/shell/OnlinePanelPopup.h"

#include <string>

#include "backends/audio/Audio.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"
#include "scenes/SceneKit.h"
#include "scenes/shell/ShellScenes.h"
#include "scenes/shell/ShellStyle.h"
#include "shell/DashUI.h"
#include "shell/OnlinePanel.h"
#include "shell/ResumeOffer.h"

namespace scenes {

using engine::Color;
using engine::Object;
using engine::Vector2;

namespace {

constexpr Vector2 kPanelSize{880, 1060};
constexpr Vector2 kBigButton{560, 150};
constexpr Vector2 kSmallButton{300, 110};
constexpr Vector2 kFieldSize{620, 110};
// Offsets from the panel's centre. With a half width of 440 and a half height of 530, a button 120
// wide centred here reaches 20 units past both edges of its corner.
constexpr float kCornerX = 400, kCornerY = 490;  // the close and back buttons
constexpr uint32_t kCodeInk = 0x2a1206;

using Handler = std::function<void(const std::string&)>;

// Makes a button with a bold caption on top. The caption's box is 85% of the button's width and
// 60% of its height, so 560 by 150 gives 476 by 90, and a long caption needs a smaller labelSize
// or a wider button.
engine::Button* LabelledButton(Object* parent, const std::string& name, const std::string& asset,
                               Vector2 size, Vector2 pos, const Handler& on, const std::string& id,
                               const std::string& label, float labelSize) {
    engine::Button* b = MakeButton(parent, name, asset, size, pos, on, id);
    MakeText(&b->GetObject(), "Label", label, labelSize, {size.x * 0.85f, size.y * 0.6f}, {0, 4})->bold =
        true;
    return b;
}

// The text is left-aligned in a box 210 wide that is itself centred at `pos`, so the words begin
// 105 units left of pos.x.
engine::Text* Label(Object* parent, const std::string& name, const std::string& text, Vector2 pos) {
    engine::Text* t = MakeInk(parent, name, text, 34, {210, 60}, pos);
    t->bold = true;
    t->align = engine::TextAlign::Left;
    return t;
}

}  // namespace

// Stacks the four pages in one panel and returns the component that switches between them. Each
// page is a plain parent object, so turning it on or off takes its whole content along.
OnlinePanel* BuildOnlinePanel(Object* parent) {
    Object* panel = nullptr;
    Object* root = MakePopupFrame(parent, "OnlinePopup", "ONLINE", kPanelSize, &panel);
    auto* online = root->AddComponent<OnlinePanel>();
    // The pop-up is the very object that carries the component, so hiding it makes the component's
    // own object inactive as well. The resume offer below is split in two to avoid that.
    online->Popup = root;
    online->_popupSFX = root->AddComponent<engine::SoundSource>();
    online->SwitchOn = engine::LoadSprite("ui/toggle_on.svg");
    online->SwitchOff = engine::LoadSprite("ui/toggle_off.svg");
    // Handlers keep a Ref and test it before each call, so a click does nothing once the Ref no
    // longer holds the panel.
    engine::Ref<OnlinePanel> ref(online);
    // One handler serves the whole panel; the id given with each button is what tells the clicks
    // apart.
    Handler on = [ref](const std::string& s) {
        if (ref) ref->onOnlineClick(s);
    };

    // --- Choose ---------------------------------------------------------------
    Object* choose = MakeObject(panel, "ChoosePage");
    online->ChoosePage = choose;
    MakeInk(choose, "Question", "Play a friend on another computer", 46, {740, 70}, {0, 330})->bold = true;
    LabelledButton(choose, "Create", "ui/button_green.svg", kBigButton, {0, 160}, on, "create", "CREATE", 60);
    MakeInk(choose, "CreateNote", "Get a code to give your friend", 32, {700, 50}, {0, 55}, kSoftOnCream);
    LabelledButton(choose, "Join", "ui/button_blue.svg", kBigButton, {0, -80}, on, "join", "JOIN", 60);
    MakeInk(choose, "JoinNote", "Type the code your friend gave you", 32, {700, 50}, {0, -185}, kSoftOnCream);
    // Built empty, like the code and the status lines further down: the component gets the
    // pointer, and the builder never writes the text.
    online->BrokerLine = MakeInk(choose, "BrokerLine", "", 30, {700, 50}, {0, -290}, kSoftOnCream);
    LabelledButton(choose, "Broker", "ui/button_red.svg", kSmallButton, {0, -390}, on, "broker", "BROKER",
                   40);
    MakeButton(choose, "OnlineClose", "ui/icon_close.svg", {120, 120}, {kCornerX, kCornerY}, on, "close");

    // --- Create ---------------------------------------------------------------
    Object* create = MakeObject(panel, "CreatePage");
    online->CreatePage = create;
    MakeInk(create, "Heading", "Your match code", 46, {700, 70}, {0, 330})->bold = true;
    online->CodeText = MakeInk(create, "Code", "", 120, {760, 160}, {0, 180}, kCodeInk);
    online->CodeText->bold = true;
    MakeInk(create, "Hint", "Read it to your friend, or send it:", 34, {720, 50}, {0, 60}, kSoftOnCream);
    LabelledButton(create, "SendCode", "ui/button_green.svg", {480, 140}, {0, -60}, on, "send", "SEND CODE",
                   50);
    online->CreateStatus = MakeInk(create, "Status", "", 34, {740, 120}, {0, -230}, kSoftOnCream);
    // No field refers to the spinner. It belongs to the page, so it shows and hides with it.
    MakeImage(create, "Spinner", "ui/spinner.svg", {90, 90}, {0, -370})->GetObject().AddComponent<Spin>();
    MakeButton(create, "CreateBack", "ui/icon_back.svg", {120, 120}, {-kCornerX, kCornerY}, on, "back");

    // --- Join -----------------------------------------------------------------
    Object* join = MakeObject(panel, "JoinPage");
    online->JoinPage = join;
    MakeInk(join, "Heading", "Your friend's code", 46, {700, 70}, {0, 330})->bold = true;
    online->CodeField = MakeField(join, "CodeField", {0, 190}, kFieldSize, 80, "ABC-DEF-GHJ");
    MakeInk(join, "Hint", "Type or paste it, then press JOIN or Enter", 32, {720, 50}, {0, 90}, kSoftOnCream);
    LabelledButton(join, "JoinGo", "ui/button_green.svg", {400, 140}, {0, -40}, on, "joinGo", "JOIN", 56);
    online->JoinStatus = MakeInk(join, "Status", "", 34, {740, 90}, {0, -160}, kSoftOnCream);
    // Where the code comes from, for the friend who was only told "join me".
    MakeInk(join, "HowTitle", "HOW IT WORKS", 38, {700, 54}, {0, -228})->bold = true;
    const char* steps[] = {"1  Your friend chooses CREATE", "2  They read or send you their code",
                           "3  You type it above and press JOIN"};
    // The steps stand at -282, -332 and -382. At 48 high they leave 2 units between lines, so a
    // larger box needs a larger step than 50.
    for (int i = 0; i < 3; ++i)
        MakeInk(join, "HowStep" + std::to_string(i + 1), steps[i], 34, {680, 48}, {0, -282 - 50.0f * i},
                kSoftOnCream)
            ->bestFit = true;
    MakeButton(join, "JoinBack", "ui/icon_back.svg", {120, 120}, {-kCornerX, kCornerY}, on, "back");

    // --- Broker ---------------------------------------------------------------
    Object* broker = MakeObject(panel, "BrokerPage");
    online->BrokerPage = broker;
    MakeInk(broker, "Heading", "The broker both players use", 44, {700, 70}, {0, 340})->bold = true;
    // Labels span -350 to -140 and fields -110 to 330, which leaves a gap of 30. The rows below
    // are 110 apart, so fields 90 high stay clear of each other.
    const float labelX = -245, fieldX = 110;
    const Vector2 rowField{440, 90};
    Label(broker, "HostLabel", "HOST", {labelX, 230});
    online->HostField = MakeField(broker, "HostField", {fieldX, 230}, rowField, 44, "localhost");
    Label(broker, "PortLabel", "PORT", {labelX, 120});
    online->PortField = MakeField(broker, "PortField", {fieldX, 120}, rowField, 44, "1883");
    Label(broker, "UserLabel", "USER", {labelX, 10});
    online->UserField = MakeField(broker, "UserField", {fieldX, 10}, rowField, 44, "(none)");
    Label(broker, "PasswordLabel", "PASSWORD", {labelX, -100});
    online->PasswordField = MakeField(broker, "PasswordField", {fieldX, -100}, rowField, 44, "(none)");
    Label(broker, "TlsLabel", "TLS", {labelX, -210});
    engine::Button* tls =
        MakeButton(broker, "TlsSwitch", "ui/toggle_off.svg", {180, 90}, {fieldX - 140, -210}, on, "tls");
    // Takes the image from the button's own object, which relies on MakeButton putting both
    // components there. It is built with the "off" picture, and the component also holds both
    // toggle sprites.
    online->TlsSwitch = tls->GetObject().GetComponent<engine::Image>();
    online->BrokerStatus = MakeInk(broker, "Status", "", 32, {720, 50}, {0, -300}, kSoftOnCream);
    LabelledButton(broker, "Save", "ui/button_green.svg", kSmallButton, {0, -400}, on, "save", "SAVE", 44);
    MakeButton(broker, "BrokerBack", "ui/icon_back.svg", {120, 120}, {-kCornerX, kCornerY}, on, "back");

    // The back key calls OnBack directly instead of sending a command, unlike the back buttons
    // drawn on the pages, which send "back".
    root->AddComponent<engine::BackHandler>()->onBack = [ref] {
        if (ref) ref->OnBack();
    };
    // The Choose page is missing from this list on purpose: it stays active, so it is the page in
    // view when the root is first turned on.
    for (Object* page : {create, join, broker}) page->SetActive(false);
    root->SetActive(false);
    return online;
}

// Returns the offer, whose component sits on the holder while only the frame beneath it is hidden.
// Hiding the holder instead would stop the search for a saved match.
ResumeOffer* BuildResumeOffer(Object* parent) {
    // The offer itself stays active to look for a saved match at the start; its pop-up opens when there is
    // one.
    Object* holder = MakeObject(parent, "ResumeOffer");
    Object* panel = nullptr;
    Object* root = MakePopupFrame(holder, "ResumePopup", "ONLINE MATCH", {760, 620}, &panel);
    auto* offer = holder->AddComponent<ResumeOffer>();
    offer->Popup = root;
    engine::Ref<ResumeOffer> ref(offer);
    Handler on = [ref](const std::string& s) {
        if (ref) ref->onResumeClick(s);
    };
    MakeInk(panel, "Question", "Resume your match?", 56, {620, 90}, {0, 130})->bold = true;
    offer->Line = MakeInk(panel, "Line", "", 36, {620, 120}, {0, 10}, kSoftOnCream);
    offer->Line->wrap = true;
    // The buttons are 290 wide and centred at 160 and -160, so 30 units separate them, with RESUME
    // on the right.
    LabelledButton(panel, "Resume", "ui/button_green.svg", {290, 110}, {160, -160}, on, "resume", "RESUME",
                   44);
    LabelledButton(panel, "ResumeLeave", "ui/button_red.svg", {290, 110}, {-160, -160}, on, "leave", "LEAVE",
                   44);
    // The back key sends "close", a command that neither button sends, so onResumeClick can tell
    // it from "leave".
    root->AddComponent<engine::BackHandler>()->onBack = [ref] {
        if (ref) ref->onResumeClick("close");
    };
    root->SetActive(false);
    return offer;
}

namespace {

// Compared inside OpenOnlinePage only and never passed on to onOnlineClick.
constexpr const char* kModes = "modes";  // the mode pop-up itself, with its ONLINE choice

// Opens the dashboard's panel at its first frame and goes to a page as a click would.
class OpenOnlinePage : public engine::Component {
public:
    std::string command;  // empty: the first page
    std::string typed;    // for the join page: a code half typed
    // Without a dashboard, or with one that has no online panel, nothing opens. Otherwise the
    // order is open, go to the page, fill in the code: "join" with a typed code ends on the join
    // page with the field filled, and "joinGo" is not sent, so no join is attempted from here.
    void Start() override {
        DashUI* dash = DashUI::Inst();
        if (!dash || !dash->Online) return;
        // Must come before Open: this scene shows the mode pop-up and leaves the online panel
        // closed.
        if (command == kModes) {
            dash->showModePopup(true);
            return;
        }
        dash->Online->Open();
        if (!command.empty()) dash->Online->onOnlineClick(command);
        if (!typed.empty() && dash->Online->CodeField) dash->Online->CodeField->SetValue(typed);
    }
};

// The dashboard comes first because the opener looks it up. The two strings are set after
// AddComponent, so this counts on Start running later and not within that call.
void BuildOnlinePage(engine::Engine& eng, const std::string& command, const std::string& typed) {
    BuildDashboard(eng);
    auto* opener = eng.CreateObject("OpenOnlinePage")->AddComponent<OpenOnlinePage>();
    opener->command = command;
    opener->typed = typed;
}

}  // namespace

// Ties scene names to the page each one opens. "Online" passes an empty command and so stays on
// the first page, and only "OnlineJoin" supplies text for the code field.
void RegisterOnlineScenes() {
    engine::Engine::RegisterScene("Online", [](engine::Engine& e) { BuildOnlinePage(e, "", ""); });
    engine::Engine::RegisterScene("OnlineModes", [](engine::Engine& e) { BuildOnlinePage(e, kModes, ""); });
    engine::Engine::RegisterScene("OnlineCreate",
                                  [](engine::Engine& e) { BuildOnlinePage(e, "create", ""); });
    engine::Engine::RegisterScene("OnlineJoin",
                                  [](engine::Engine& e) { BuildOnlinePage(e, "join", "7KQM2X9"); });
    engine::Engine::RegisterScene("OnlineBroker",
                                  [](engine::Engine& e) { BuildOnlinePage(e, "broker", ""); });
}

}  // namespace scenes
