#pragma once
// Three sections of the settings sidebar. "Look": the background swatches, the mosaic type, and the
// checkbox that shows or hides the numeral (or shape) behind the photos, offered unless the photos fill
// the shape. "Lettering": the lettering style and the name's size. "Caption": the line under the mosaic,
// its lettering, and the small line at the bottom. The swatches, the lettering controls and the text
// fields are the design controls, placed here through the window's view factories.
#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include "app/studio/sidebar/sidebar_section.h"
#include "engine/core/json.h"

namespace rirazovar {

class LabelledBlock;
class MosaicTypeChoice;
class StudioSession;

// A check box whose sentence wraps onto as many lines as the column needs: the box, then the sentence
// beside it; a press on the sentence is a press on the box. The sentence is the box's accessible name.
class WrappingCheckbox : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;

    explicit WrappingCheckbox(QWidget* parent = nullptr);

    [[nodiscard]] QCheckBox& box() const { return *box_; }
    [[nodiscard]] QLabel& sentence() const { return *sentence_; }
    [[nodiscard]] QString text() const;
    void setText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* box_;
    QLabel* sentence_;
};

class LookSection : public SidebarSection {
    Q_OBJECT
public:
    static constexpr double swatchColumn = 32;   // points, neither narrower nor wider
    static constexpr double swatchSpacing = 6;

    explicit LookSection(StudioSession& session, QWidget* parent = nullptr);

    // Whether the numeral shows behind the photos: the layout's "show_number_background" when it is a
    // bool, else true.
    [[nodiscard]] static bool numeralShown(const JSON& layout);
    // The checkbox's sentence for the occasion: "the numeral" for none, else the shape's noun or the
    // occasion itself.
    [[nodiscard]] static QString numeralLabel(const QString& occasion);

    [[nodiscard]] QWidget& backgroundPicker() const { return *backgroundPicker_; }
    [[nodiscard]] MosaicTypeChoice& mosaicType() const { return *mosaicType_; }
    [[nodiscard]] LabelledBlock& shapeBlock() const { return *shapeBlock_; }
    [[nodiscard]] WrappingCheckbox& numeral() const { return *numeral_; }

private:
    void follow();

    StudioSession& session_;
    QWidget* backgroundPicker_;
    MosaicTypeChoice* mosaicType_;
    WrappingCheckbox* numeral_;
    LabelledBlock* shapeBlock_;
};

class LetteringSection : public SidebarSection {
    Q_OBJECT
public:
    explicit LetteringSection(StudioSession& session, QWidget* parent = nullptr);

    [[nodiscard]] QWidget& textStylePicker() const { return *textStylePicker_; }
    [[nodiscard]] QWidget& nameSizeSlider() const { return *nameSizeSlider_; }

private:
    QWidget* textStylePicker_;
    QWidget* nameSizeSlider_;
};

class CaptionSection : public SidebarSection {
    Q_OBJECT
public:
    explicit CaptionSection(StudioSession& session, QWidget* parent = nullptr);

    [[nodiscard]] QWidget& captionField() const { return *captionField_; }
    [[nodiscard]] QWidget& captionFacePicker() const { return *captionFacePicker_; }
    [[nodiscard]] QWidget& footerField() const { return *footerField_; }

private:
    void follow();

    StudioSession& session_;
    QWidget* captionField_;
    QWidget* captionFacePicker_;
    QWidget* footerField_;
};

}  // namespace rirazovar
