#pragma once
// The maker's live poster preview and the design ideas of its look step. Previews are drawn from the
// sample project until the subject's own photos are gathered, then from the gathered project. Requests
// never queue beyond one: the newest waiting request replaces the one before. Photos are laid out once
// per occasion, mosaic style, paper and orientation, and every change of texts, colours or lettering
// only redraws the design on that layout. The last 24 pictures stay for an instant return to an earlier
// choice. Results that come back for a project no longer current are dropped (a generation counter).
//
// Lives on the GUI thread. The work runs in QtConcurrent tasks on copies of its inputs, and each result
// comes back by a queued call that finds the model gone (QPointer) or applies it.
#include <QImage>
#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/base/qt_image.h"
#include "app/maker/maker_preview_jobs.h"
#include "app/maker/maker_preview_request.h"
#include "engine/composition/design_previews.h"
#include "engine/composition/poster_design.h"
#include "engine/core/json.h"
#include "engine/project/project_store.h"

namespace rirazovar {

// The background work of the previews, replaceable so that tests can hold a render or fail it. Each
// runs off the GUI thread on its own copies; the real ones by default.
struct MakerPreviewJobs {
    std::function<MakerPreview(const MakerPreviewJob&)> render = renderMakerPreview;
    std::function<void(const MakerIdeasJob&, const std::function<void(std::vector<PosterDesign>)>&,
                       const std::function<void(std::int64_t, const PillowImage&)>&)>
        ideas = makeDesignIdeas;
    // (cache folder, contents folder) → the installed sample project.
    std::function<std::filesystem::path(const std::filesystem::path&, const std::filesystem::path&)> installSample =
        installSampleProject;
};

class MakerPreviews : public QObject {
    Q_OBJECT
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)
    Q_PROPERTY(QString imageKey READ imageKey NOTIFY imageChanged)
    Q_PROPERTY(bool rendering READ rendering NOTIFY renderingChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(std::optional<std::filesystem::path> project READ project NOTIFY projectChanged)
    Q_PROPERTY(bool sample READ sample NOTIFY sampleChanged)
    Q_PROPERTY(std::optional<std::string> photoTone READ photoTone NOTIFY photoToneChanged)
    Q_PROPERTY(std::vector<rirazovar::PosterDesign> ideas READ ideas NOTIFY ideasChanged)
    Q_PROPERTY(IdeaImages ideaImages READ ideaImages NOTIFY ideaImagesChanged)
public:
    // The small picture of each idea by its index in `ideas`, filled as they finish.
    using IdeaImages = std::map<std::int64_t, QImage>;

    using Jobs = MakerPreviewJobs;

    // The finished previews kept for an instant return to an earlier choice.
    static constexpr std::size_t cachedPreviews = 24;

    explicit MakerPreviews(Jobs jobs = {}, QObject* parent = nullptr);

    [[nodiscard]] QImage image() const { return image_; }
    [[nodiscard]] QString imageKey() const { return imageKey_; }
    [[nodiscard]] bool rendering() const { return rendering_; }
    [[nodiscard]] std::optional<QString> error() const { return error_; }
    [[nodiscard]] std::optional<std::filesystem::path> project() const { return project_; }
    [[nodiscard]] bool sample() const { return sample_; }
    [[nodiscard]] std::optional<std::string> photoTone() const { return photoTone_; }
    [[nodiscard]] std::vector<PosterDesign> ideas() const { return ideas_; }
    [[nodiscard]] IdeaImages ideaImages() const { return ideaImages_; }
    // The application's assets folder the previews draw with.
    [[nodiscard]] const std::filesystem::path& assets() const { return assets_; }

    // Installs and adopts the sample project, unless a project is set.
    void startSample();
    // Shows the cached picture of the request at once, or makes it the one waiting request.
    void request(const MakerPreviewRequest& request);
    // Back to the sample: drops the project, the layouts, the pictures, the tone and the ideas.
    void restart();
    // Switches to the gathered project and draws the newest request from it. A folder already in use
    // changes nothing: every gathering has a folder of its own.
    void use(const std::filesystem::path& project);
    // Makes the design ideas of the request for a poster kind, once per ideas key; they start once the
    // request's layout exists. The ideas shown stay until the new ones arrive.
    void wantIdeas(const MakerPreviewRequest& request, const std::string& kind);
    // Clears the ideas and makes the wanted ones again (their key carries the new generation).
    void resetIdeas();
    // Removes the maker's run folder output/maker-preview of a project; every failure is ignored. The new
    // project's last step calls it, off the GUI thread, after its first poster is rendered.
    static void removePreviewOutput(const ProjectStore& store);

signals:
    void imageChanged();
    void renderingChanged();
    void errorChanged();
    void projectChanged();
    void sampleChanged();
    void photoToneChanged();
    void ideasChanged();
    void ideaImagesChanged();

private:
    // What a render job hands back to the GUI thread.
    struct RenderOutcome {
        QImage image;
        std::optional<JSON> layout;  // none when the render failed
        std::optional<std::string> tone;
        QString error;
    };

    // Starts the waiting request when no job runs and a project is set.
    void renderNext();
    // Runs one render job; its outcome comes back to applyRender, on the GUI thread.
    void performRender(MakerPreviewJob job, std::int64_t generation);
    void applyRender(const MakerPreviewRequest& request, std::int64_t generation, RenderOutcome outcome);
    // Installs the sample in the background; applySample adopts it when nothing changed meanwhile.
    void loadSample(std::int64_t generation);
    void applySample(std::int64_t generation, const std::optional<std::filesystem::path>& folder,
                     const QString& error);
    void startIdeas();
    void remember(const QImage& image, const std::string& key);
    void touch(const std::string& key);
    // Forgets the project's layouts, pictures and tone: a new generation begins.
    void forgetProject();

    void setImage(const QImage& image, const std::string& key);
    void setRendering(bool rendering);
    void setError(const std::optional<QString>& error);
    void setProject(const std::optional<std::filesystem::path>& project);
    void setSample(bool sample);
    void setPhotoTone(const std::optional<std::string>& tone);

    Jobs jobs_;
    std::filesystem::path assets_;

    QImage image_;
    QString imageKey_;
    bool rendering_ = false;
    std::optional<QString> error_;
    std::optional<std::filesystem::path> project_;
    bool sample_ = true;
    std::optional<std::string> photoTone_;
    std::vector<PosterDesign> ideas_;
    IdeaImages ideaImages_;

    std::map<std::string, JSON> layouts_;  // by layout key, for the current project
    struct WantedIdeas {
        MakerPreviewRequest request;
        std::string kind;
    };
    std::optional<WantedIdeas> ideasWanted_;
    std::optional<std::string> ideasKey_;
    bool ideasWaitForLayout_ = false;
    std::map<std::string, QImage> cache_;  // by preview key
    std::deque<std::string> order_;        // least recently used first
    std::optional<MakerPreviewRequest> pending_;
    bool working_ = false;
    std::int64_t generation_ = 0;
    std::optional<MakerPreviewRequest> lastRequest_;
    // Masks and sized tiles of the current project, shared with its jobs.
    std::shared_ptr<DesignPreviews::Memory> memory_;
};

}  // namespace rirazovar
