#include "Onboarding/OnboardingWindow.h"

#include "Localization/LocalizationManager.h"
#include "UI/WindowChrome.h"

#include <QVBoxLayout>

namespace OnboardingWindow {

std::unique_ptr<QWidget> make(Store &store, const LocalizationManager &loc, const AppearanceSettings &appearance,
                              int initialStep, std::optional<double> demoFrozenAt, std::function<void()> onFinished,
                              OnboardingView::Services services)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(loc.localized(QString::fromLatin1(titleKey)));
    WindowChrome::applyEmptyToolbar(window.get(), QString::fromLatin1(toolbarIdentifier));
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new OnboardingView(store, loc, appearance, initialStep, demoFrozenAt, std::move(onFinished),
                                         std::move(services), window.get()));
    window->setFixedSize(size);
    return window;
}

OnboardingView *view(QWidget *window)
{
    return window ? window->findChild<OnboardingView *>() : nullptr;
}

} // namespace OnboardingWindow
