#include "Onboarding/OnboardingDemoFrame.h"

#include "Text/Text.h"

#include <cmath>

namespace OnboardingDemoFrame {

Timing timing(double seconds, bool reduceMotion)
{
    // NaN and negative times draw the first instant rather than a scene index below zero.
    const double t = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    const double u = std::fmod(t, cycleSeconds);
    int scene = int(u / sceneSeconds);
    if (scene >= sceneCount)
        scene = sceneCount - 1;
    Timing result;
    result.scene = Scene(scene);
    result.local = reduceMotion ? sceneSeconds : u - sceneSeconds * scene;
    return result;
}

QString typed(const QString &text, double start, double interval, double at)
{
    if (at < start)
        return QString();
    const qsizetype length = Text::length(text);
    const double shown = std::floor((at - start) / interval) + 1;
    const qsizetype count = shown >= double(length) ? length : qsizetype(shown);
    return Text::left(text, count);
}

double dateExpansionTime(const QString &trigger)
{
    return double(Text::length(trigger)) * keyInterval + 0.6 + 0.5;
}

DateState dateScene(double local, const QString &trigger)
{
    DateState state;
    const double done = dateExpansionTime(trigger);
    if (local < done) {
        state.typed = typed(trigger, 0.6, keyInterval, local);
        state.caretShown = true;
        return state;
    }
    state.expanded = true;
    // Blinks: on for the first half of each second, off for the second.
    state.caretShown = int(std::floor(2 * local)) % 2 == 0;
    return state;
}

FieldMoments fieldMoments(const QString &trigger, const QString &name)
{
    FieldMoments moments;
    moments.panel = double(Text::length(trigger)) * keyInterval + 0.5 + 0.4;
    moments.nameStart = moments.panel + 0.5;
    moments.expansion = double(Text::length(name)) * nameKeyInterval + moments.nameStart + 0.7;
    return moments;
}

FieldState fieldScene(double local, const QString &trigger, const QString &name)
{
    const FieldMoments moments = fieldMoments(trigger, name);
    FieldState state;
    state.expanded = local >= moments.expansion;
    if (!state.expanded)
        state.typed = typed(trigger, 0.5, keyInterval, local);
    state.caretShown = local < moments.panel || local >= moments.expansion;
    state.panelShown = local >= moments.panel;
    if (state.panelShown)
        state.name = typed(name, moments.nameStart, nameKeyInterval, local);
    return state;
}

FormMoments formMoments(const QString &trigger)
{
    FormMoments moments;
    moments.nameFilled = double(Text::length(trigger)) * keyInterval + 0.5 + 0.5;
    moments.tab = moments.nameFilled + 0.5;
    moments.emailFilled = moments.tab + 0.3;
    moments.returnKey = moments.emailFilled + 0.8;
    moments.sent = moments.returnKey + 0.5;
    return moments;
}

FormState formScene(double local, const QString &trigger, const QString &name)
{
    const FormMoments moments = formMoments(trigger);
    FormState state;
    state.nameValue = local < moments.nameFilled ? typed(trigger, 0.5, keyInterval, local) : name;
    state.emailShown = local >= moments.emailFilled;
    state.nameFocused = local < moments.tab && local < moments.sent;
    state.emailFocused = moments.tab <= local && local < moments.sent;
    state.tabLit = moments.tab <= local && local < moments.tab + keyLitSeconds;
    state.returnLit = moments.returnKey <= local && local < moments.returnKey + keyLitSeconds;
    state.sent = local >= moments.sent;
    return state;
}

} // namespace OnboardingDemoFrame
