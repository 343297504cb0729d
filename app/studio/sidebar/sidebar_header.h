#pragma once
// The top of the settings sidebar: the open project's title (its name and occasion, or its folder's
// name), which opens the menu that switches to another project. The switcher comes from the
// application's view table and is made again whenever the title changes.
#include <QString>
#include <QWidget>

namespace rirazovar {

class StudioSession;

class SidebarHeader : public QWidget {
    Q_OBJECT
public:
    explicit SidebarHeader(StudioSession& session, QWidget* parent = nullptr);

    [[nodiscard]] const QString& title() const { return title_; }
    // The switcher showing the title.
    [[nodiscard]] QWidget& switcher() const { return *switcher_; }

private:
    void follow();

    StudioSession& session_;
    QString title_;
    QWidget* switcher_ = nullptr;
};

}  // namespace rirazovar
