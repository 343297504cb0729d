#pragma once
// The poster's two orientations as a pair of choice tiles, landscape first. The tile of the poster's
// orientation is chosen; pressing either (the chosen one too) asks for that orientation. Disabled while
// an edit runs.
#include <QPushButton>
#include <QWidget>

namespace rirazovar {

class StudioSession;

class OrientationTiles : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;

    explicit OrientationTiles(StudioSession& session, QWidget* parent = nullptr);

    [[nodiscard]] QPushButton& landscape() const { return *landscape_; }
    [[nodiscard]] QPushButton& portrait() const { return *portrait_; }

private:
    void follow();

    StudioSession& session_;
    QPushButton* landscape_;
    QPushButton* portrait_;
};

}  // namespace rirazovar
