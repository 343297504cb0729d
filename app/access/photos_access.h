#pragma once
// Where the Photos library lies and whether the application can read it now. A library is a folder here
// (copied from a Mac, or on a connected disk); access is granted when its database opens for reading.
// One model for the application, on the GUI thread; the test of the library runs on a pool thread.
//
// Comes with "Photos access: where the library lies, whether it can be read, the access screen and the
// people model": until then only what the application model uses stands here — the shared model, its
// state, its library and probe().
#include <QObject>
#include <QString>
#include <filesystem>

namespace rirazovar {

class PhotosAccess : public QObject {
    Q_OBJECT
public:
    enum class State {
        checking,         // nothing decided yet; never set again
        needsPermission,  // the system has not been asked (no such question on this system)
        photosDenied,     // the system refuses access (no such refusal on this system)
        granted,          // the library's database opens for reading
        denied,           // the library is there, but its database cannot be read now
        libraryMissing,   // there is no library where it is looked for
    };
    Q_ENUM(State)

    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(std::filesystem::path library READ library NOTIFY libraryChanged)

    // The application's one model, made on first use.
    [[nodiscard]] static PhotosAccess& shared();

    // The library of the setting "photosLibraryPath", else the default one; probes at once.
    explicit PhotosAccess(QObject* parent = nullptr);

    [[nodiscard]] State state() const { return state_; }
    [[nodiscard]] const std::filesystem::path& library() const { return library_; }

    // The library a user of this computer has when none was chosen: Pictures/Photos Library.photoslibrary
    // in the home folder.
    [[nodiscard]] static std::filesystem::path defaultLibraryURL();

    // Tests the current library again off the GUI thread and publishes the verdict; the previous one stays
    // until then. Does nothing while a test runs.
    void probe();

    // The verdict for a library: granted when its database opens for reading, else denied when the library
    // folder is there, else libraryMissing.
    [[nodiscard]] static State testLibrary(const std::filesystem::path& database, const std::filesystem::path& library);

signals:
    void stateChanged();
    void libraryChanged();

private:
    void finishProbe(State result, const std::filesystem::path& tested);

    State state_ = State::checking;
    std::filesystem::path library_;
    bool probing_ = false;
};

}  // namespace rirazovar
