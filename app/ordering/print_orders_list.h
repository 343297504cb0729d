#pragma once
// The open project's print orders, newest first: what was ordered, the shop's order number, where the
// order stands and, once a parcel is on its way, a link to follow it. Every order of the file is
// listed, whatever its state.
//
// Each time the list comes on screen the session first refreshes its orders (which sends the print
// files of paid orders that still lack them); then the list walks the orders still under way, newest
// first and one after another, asks the shop where each stands and merges the answer into the order
// file. The rows are drawn again whenever the session announces a change of the order file. The walk runs
// once per appearance and ends (its transfer with it) when the list goes off screen. A request or a
// merge that fails is passed over without a word: the next appearance asks again.
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/json.h"

class QLabel;
class QVBoxLayout;

namespace rirazovar {

class StudioLink;
class StudioSession;
class StudioViews;
class TaskCancellation;

class PrintOrdersList : public QWidget {
    Q_OBJECT
public:
    // Merges one update into the project's order file; throws when the file cannot be written.
    using RecordOrder = std::function<void(StudioSession& session, const JSON& update)>;

    // One record as the list draws it.
    struct Row {
        QString checkoutID;
        QLabel* title = nullptr;        // the paper and the frame's name
        QLabel* orderNumber = nullptr;  // none without an order number
        QLabel* status = nullptr;
        StudioLink* track = nullptr;    // none without a tracking address to open
    };

    explicit PrintOrdersList(StudioSession& session, QWidget* parent = nullptr);
    ~PrintOrdersList() override;

    // The merge of the walk: the session's recordPrintOrder unless replaced.
    RecordOrder recordOrder;

    // Whether the walk asks the shop about a record: not once it is delivered, cancelled, expired or
    // refunded, and not without a checkout id.
    [[nodiscard]] static bool followed(const JSON& record);
    // The record's tracking address when it is a plain https address; none otherwise.
    [[nodiscard]] static std::optional<QUrl> trackingURL(const JSON& record);

    // The rows as drawn now, newest order first.
    [[nodiscard]] const std::vector<Row>& rows() const { return rows_; }
    // Whether a walk runs.
    [[nodiscard]] bool isRefreshing() const { return walk_ != nullptr; }
    // Reads the order file again and draws its rows.
    void reload();

signals:
    // A walk came to its end, or was ended.
    void refreshFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Walk;

    void startWalk();
    void endWalk();
    void askNext(const std::shared_ptr<Walk>& walk);

    StudioSession& session_;
    QVBoxLayout* column_;
    std::vector<Row> rows_;
    std::shared_ptr<Walk> walk_;
};

// Gives the studio's sidebar its order list.
void registerPrintOrdersList(StudioViews& views);

}  // namespace rirazovar
