#include "app/studio/sidebar/sidebar_header.h"

#include <QHBoxLayout>

#include "app/base/recent_projects.h"
#include "app/session/studio_session.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "app/studio/studio_views.h"
#include "engine/core/json_members.h"
#include "engine/project/poster_settings.h"

namespace rirazovar {

QString StudioSidebar::headerTitle(const StudioSession& session)
{
    const auto name = stringMember(Engine::showTexts(session.settings()), "name").value_or(std::string());
    return projectTitle(QString::fromStdString(name), session.occasion(), session.project());
}

SidebarHeader::SidebarHeader(StudioSession& session, QWidget* parent) : QWidget(parent), session_(session)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&session_, &StudioSession::settingsChanged, this, &SidebarHeader::follow);
    connect(&session_, &StudioSession::layoutChanged, this, &SidebarHeader::follow);
    follow();
}

void SidebarHeader::follow()
{
    const QString title = StudioSidebar::headerTitle(session_);
    if (switcher_ != nullptr && title == title_)
        return;
    title_ = title;
    delete switcher_;
    switcher_ = StudioViews::shared().makeProjectSwitcher(session_, title_, this);
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, switcher_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    switcher_->show();
}

}  // namespace rirazovar
