#pragma once

#include <QString>

// What the onboarding demonstration shows at one instant. The demonstration is a 21-second loop
// of three 7-second scenes (a date, a fill-in field, a form); everything on the card follows from
// the time since it started, so any instant can be drawn on its own (snapshot mode freezes it).
// Pure functions, no state: the card asks anew on every redraw.
namespace OnboardingDemoFrame {

inline constexpr double cycleSeconds = 21.0;
inline constexpr double sceneSeconds = 7.0;
inline constexpr int sceneCount = 3;
// Seconds between two typed characters of an abbreviation, and of the name in the fill-in panel.
inline constexpr double keyInterval = 0.16;
inline constexpr double nameKeyInterval = 0.09;
// How long a pressed keycap stays lit.
inline constexpr double keyLitSeconds = 0.6;

enum class Scene { date = 0, field = 1, form = 2 };

// The scene and the seconds into it. A time below zero (a frozen instant given as such, a clock
// set back) counts as zero. With reduced motion every scene shows its end state (7 s in).
struct Timing
{
    Scene scene = Scene::date;
    double local = 0;
};
Timing timing(double seconds, bool reduceMotion);

// The first characters (user-perceived characters) of `text` typed from `start`, one every
// `interval` seconds, as seen at local time `at`: nothing before `start`, all of it at the end.
QString typed(const QString &text, double start, double interval, double at);

// Date scene: the trigger typed after a lead-in text, then replaced by today's date.
struct DateState
{
    QString typed;      // what has been typed so far (before the expansion)
    bool expanded = false;
    bool caretShown = true;
};
// The moment the date replaces the typed trigger.
double dateExpansionTime(const QString &trigger);
DateState dateScene(double local, const QString &trigger);

// Field scene: a trigger typed, a fill-in panel in which a name is typed, then the signature.
struct FieldState
{
    QString typed;       // the trigger as typed so far (before the expansion)
    bool expanded = false;
    bool caretShown = true;
    bool panelShown = false;
    QString name;        // the name as typed into the panel so far
};
struct FieldMoments
{
    double panel = 0;     // typing done, the panel opens
    double nameStart = 0; // the name starts
    double expansion = 0; // the signature replaces the trigger
};
FieldMoments fieldMoments(const QString &trigger, const QString &name);
FieldState fieldScene(double local, const QString &trigger, const QString &name);

// Form scene: a trigger typed into a name field, the name and an e-mail address filled in with
// Tab and sent with Return.
struct FormState
{
    QString nameValue;  // the trigger as typed so far, then the sample name
    bool emailShown = false;
    bool nameFocused = false;
    bool emailFocused = false;
    bool tabLit = false;
    bool returnLit = false;
    bool sent = false;
};
struct FormMoments
{
    double nameFilled = 0; // T1
    double tab = 0;        // Ttab
    double emailFilled = 0; // T2
    double returnKey = 0;  // T3
    double sent = 0;       // T4
};
FormMoments formMoments(const QString &trigger);
FormState formScene(double local, const QString &trigger, const QString &name);

} // namespace OnboardingDemoFrame
