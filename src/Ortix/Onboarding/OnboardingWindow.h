#pragma once

#include "Onboarding/OnboardingView.h"

#include <QSize>

#include <memory>

// The first-run window: a titled, closable window of a fixed 640 x 612 holding OnboardingView,
// dressed with the onboarding chrome. The shell shows it on a first run; snapshot mode renders it.
namespace OnboardingWindow {

inline constexpr QSize size{640, 612};
inline constexpr char titleKey[] = "onboarding.welcome.title";
inline constexpr char toolbarIdentifier[] = "ortixapp.onboardingToolbar";

std::unique_ptr<QWidget> make(Store &store, const LocalizationManager &loc, const AppearanceSettings &appearance,
                              int initialStep, std::optional<double> demoFrozenAt, std::function<void()> onFinished,
                              OnboardingView::Services services);

// The view inside a window made by make().
OnboardingView *view(QWidget *window);

} // namespace OnboardingWindow
