#include "app/maker/maker_previews.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtDebug>
#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "app/base/app_folders.h"
#include "app/base/failure_text.h"
#include "app/base/gui_thread.h"
#include "engine/core/localization.h"

namespace rirazovar {

MakerPreviews::MakerPreviews(Jobs jobs, QObject* parent)
    : QObject(parent),
      jobs_(std::move(jobs)),
      assets_(bundleContentsURL() / "Resources" / "app" / "assets"),
      memory_(std::make_shared<DesignPreviews::Memory>())
{
}

void MakerPreviews::startSample()
{
    if (project_)
        return;
    loadSample(generation_);
}

void MakerPreviews::loadSample(std::int64_t generation)
{
    std::filesystem::path cache;
    try {
        cache = cacheFolder();
    } catch (...) {
        setError(failureText(std::current_exception(), QString::fromStdString(localized("The preview could not be made."))));
        return;
    }
    auto job = [model = QPointer<MakerPreviews>(this), install = jobs_.installSample, cache,
                contents = bundleContentsURL(), generation] {
        std::optional<std::filesystem::path> folder;
        QString error;
        try {
            folder = install(cache, contents);
        } catch (...) {
            error = failureText(std::current_exception(), QString::fromStdString(localized("The preview could not be made.")));
        }
        onGuiThread(model, [generation, folder, error](MakerPreviews& previews) {
            previews.applySample(generation, folder, error);
        });
    };
    (void)QtConcurrent::run(std::move(job));
}

void MakerPreviews::applySample(std::int64_t generation, const std::optional<std::filesystem::path>& folder,
                                const QString& error)
{
    if (!folder) {
        setError(error);
        return;
    }
    if (generation != generation_ || project_)
        return;
    setProject(folder);
    setSample(true);
    renderNext();
}

void MakerPreviews::request(const MakerPreviewRequest& request)
{
    lastRequest_ = request;
    const auto key = request.previewKey();
    if (const auto cached = cache_.find(key); cached != cache_.end()) {
        setImage(cached->second, key);
        touch(key);
        pending_.reset();
        return;
    }
    pending_ = request;
    renderNext();
}

void MakerPreviews::renderNext()
{
    if (working_ || !pending_ || !project_)
        return;
    const MakerPreviewRequest request = *std::exchange(pending_, std::nullopt);
    working_ = true;
    setRendering(true);

    MakerPreviewJob job{request, *project_, std::nullopt, assets_, !sample_ && !photoTone_, memory_};
    if (const auto kept = layouts_.find(request.layoutKey()); kept != layouts_.end())
        job.layout = kept->second;
    performRender(std::move(job), generation_);
}

void MakerPreviews::performRender(MakerPreviewJob job, std::int64_t generation)
{
    auto run = [model = QPointer<MakerPreviews>(this), render = jobs_.render, job = std::move(job), generation] {
        RenderOutcome outcome;
        try {
            auto made = render(job);
            outcome.image = qImage(made.image);
            outcome.layout = std::move(made.layout);
            outcome.tone = std::move(made.tone);
        } catch (...) {
            outcome.error = failureText(std::current_exception(), QString::fromStdString(localized("The preview could not be made.")));
        }
        onGuiThread(model, [request = job.request, generation, outcome = std::move(outcome)](MakerPreviews& previews) {
            previews.applyRender(request, generation, outcome);
        });
    };
    (void)QtConcurrent::run(std::move(run));
}

void MakerPreviews::applyRender(const MakerPreviewRequest& request, std::int64_t generation, RenderOutcome outcome)
{
    working_ = false;
    if (generation == generation_) {
        if (outcome.layout) {
            layouts_[request.layoutKey()] = std::move(*outcome.layout);
            if (ideasWaitForLayout_)
                startIdeas();
            if (outcome.tone)
                setPhotoTone(outcome.tone);
            const auto key = request.previewKey();
            remember(outcome.image, key);
            // A picture of an older request only enters the cache, unless nothing is shown yet.
            if (lastRequest_ == request || image_.isNull())
                setImage(outcome.image, key);
            setError(std::nullopt);
        } else {
            setError(outcome.error);
        }
    }
    if (!pending_)
        setRendering(false);
    renderNext();
}

void MakerPreviews::forgetProject()
{
    ++generation_;
    layouts_.clear();
    cache_.clear();
    order_.clear();
    // Jobs still running keep the old memory until they end.
    memory_ = std::make_shared<DesignPreviews::Memory>();
    setPhotoTone(std::nullopt);
    setError(std::nullopt);
}

void MakerPreviews::restart()
{
    forgetProject();
    setProject(std::nullopt);
    setSample(true);
    resetIdeas();
    startSample();
}

void MakerPreviews::use(const std::filesystem::path& project)
{
    if (project_ == project)
        return;
    forgetProject();
    setProject(project);
    setSample(false);
    resetIdeas();
    if (lastRequest_) {
        // A job still running for the old project ends dropped, and its completion starts this one.
        pending_ = lastRequest_;
        renderNext();
    }
}

void MakerPreviews::wantIdeas(const MakerPreviewRequest& request, const std::string& kind)
{
    ideasWanted_ = WantedIdeas{request, kind};
    const auto key = request.ideasKey(generation_, kind);
    if (ideasKey_ == key)
        return;
    ideasKey_ = key;
    if (layouts_.contains(request.layoutKey()))
        startIdeas();
    else
        ideasWaitForLayout_ = true;
}

void MakerPreviews::startIdeas()
{
    if (!ideasWanted_ || !project_ || !ideasKey_)
        return;
    const auto layout = layouts_.find(ideasWanted_->request.layoutKey());
    if (layout == layouts_.end())
        return;
    ideasWaitForLayout_ = false;

    MakerIdeasJob job{ideasWanted_->request, ideasWanted_->kind, *project_, layout->second, sample_, assets_, memory_};
    auto run = [model = QPointer<MakerPreviews>(this), ideas = jobs_.ideas, job = std::move(job), key = *ideasKey_] {
        const auto designs = [&model, &key](std::vector<PosterDesign> made) {
            onGuiThread(model, [key, made = std::move(made)](MakerPreviews& previews) {
                if (previews.ideasKey_ != key)
                    return;
                previews.ideas_ = made;
                previews.ideaImages_.clear();
                emit previews.ideasChanged();
                emit previews.ideaImagesChanged();
            });
        };
        // Called from the engine's worker threads: the picture is converted there.
        const auto preview = [&model, &key](std::int64_t index, const PillowImage& image) {
            onGuiThread(model, [key, index, picture = qImage(image)](MakerPreviews& previews) {
                if (previews.ideasKey_ != key)
                    return;
                previews.ideaImages_[index] = picture;
                emit previews.ideaImagesChanged();
            });
        };
        try {
            ideas(job, designs, preview);
        } catch (const std::exception& error) {
            qWarning("Design ideas: %s", error.what());
        } catch (...) {
            qWarning("Design ideas: %s", "unknown error");
        }
    };
    (void)QtConcurrent::run(std::move(run));
}

void MakerPreviews::resetIdeas()
{
    ideasKey_.reset();
    ideas_.clear();
    ideaImages_.clear();
    ideasWaitForLayout_ = false;
    emit ideasChanged();
    emit ideaImagesChanged();
    if (ideasWanted_) {
        const auto wanted = *ideasWanted_;
        wantIdeas(wanted.request, wanted.kind);
    }
}

void MakerPreviews::removePreviewOutput(const ProjectStore& store)
{
    std::error_code ignored;
    std::filesystem::remove_all(store.output() / std::string(makerPreviewRun), ignored);
}

void MakerPreviews::remember(const QImage& image, const std::string& key)
{
    cache_[key] = image;
    touch(key);
    while (order_.size() > cachedPreviews) {
        cache_.erase(order_.front());
        order_.pop_front();
    }
}

void MakerPreviews::touch(const std::string& key)
{
    order_.erase(std::remove(order_.begin(), order_.end(), key), order_.end());
    order_.push_back(key);
}

void MakerPreviews::setImage(const QImage& image, const std::string& key)
{
    image_ = image;
    imageKey_ = QString::fromStdString(key);
    emit imageChanged();
}

void MakerPreviews::setRendering(bool rendering)
{
    if (rendering_ == rendering)
        return;
    rendering_ = rendering;
    emit renderingChanged();
}

void MakerPreviews::setError(const std::optional<QString>& error)
{
    if (error_ == error)
        return;
    error_ = error;
    emit errorChanged();
}

void MakerPreviews::setProject(const std::optional<std::filesystem::path>& project)
{
    if (project_ == project)
        return;
    project_ = project;
    emit projectChanged();
}

void MakerPreviews::setSample(bool sample)
{
    if (sample_ == sample)
        return;
    sample_ = sample;
    emit sampleChanged();
}

void MakerPreviews::setPhotoTone(const std::optional<std::string>& tone)
{
    if (photoTone_ == tone)
        return;
    photoTone_ = tone;
    emit photoToneChanged();
}

}  // namespace rirazovar
