#pragma once
// "Send Feedback…" of the Help menu: opens the feedback form over the window the feedback is about.
// No keyboard shortcut.
#include <QAction>

namespace rirazovar {

class FeedbackCenter;

class FeedbackCommand : public QAction {
    Q_OBJECT
public:
    explicit FeedbackCommand(FeedbackCenter& center, QObject* parent = nullptr);
};

}  // namespace rirazovar
