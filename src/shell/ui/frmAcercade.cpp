#include "frmAcercade.h"

#include "AcercaDe.h"
#include "ColoresPropios.h"
#include "EntryKeys.h"
#include "ProgramState.h"
#include "ScreenFactory.h"
#include "Twips.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Makes a bold, centred plain-text label whose colour is set for all three colour groups, so a
// disabled parent does not grey it.
QLabel* centredText(QWidget* parent, const char* name, const QString& text, double points, const QColor& colour)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    // Plain text, so characters that look like markup are shown as they are.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(points);
    label->setFont(font);
    QPalette palette = label->palette();
    // The panel is disabled: its texts keep their colours.
    palette.setColor(QPalette::Active, QPalette::WindowText, colour);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

frmAcercade::frmAcercade(ProgramState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    EntryKeys::commandsLeaveTheBoxFirst(this);
    setObjectName(QStringLiteral("frmAcercade"));
    setModal(true);
    // The caption is shown as it stands, trailing blank included.
    setWindowTitle(QString::fromUtf8(kCaption));
    // Light grey on a light palette; on a dark one, the palette's window colour.
    ColoresPropios::pon(this, [](QPalette& p) { p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0)); });
    setAutoFillBackground(true);

    Image1_ = new QLabel(this);
    Image1_->setObjectName(QStringLiteral("Image1"));
    // The picture is the style's standard icon, drawn at 48 by 48 pixels.
    Image1_->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(48, 48));
    Image1_->setAlignment(Qt::AlignCenter);

    SSPanel1_ = new QFrame(this);
    SSPanel1_->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A raised panel on the grey: white above and left, dark grey below and right, also
    // while it is disabled (the style's shadow would hardly differ from the grey). On a
    // dark palette, the palette's own relief.
    ColoresPropios::pon(SSPanel1_, [](QPalette& relieve) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            relieve.setColor(group, QPalette::Light, Qt::white);
            relieve.setColor(group, QPalette::Dark, QColor(0x80, 0x80, 0x80));
        }
    });
    // The two titles use 12 and 9.75 points; both get a colour that holds even while disabled.
    Text3_ = centredText(SSPanel1_, "Text3", QStringLiteral("Zelvanto"), 12, QColor(0x40, 0x40, 0x40));
    Text1_ = centredText(SSPanel1_, "Text1", QStringLiteral("Zoduza y Zorbatemilos"), 9.75, QColor(0x80, 0x00, 0x00));
    Line1_ = new QFrame(SSPanel1_);
    Line1_->setObjectName(QStringLiteral("Line1"));
    Line1_->setFrameShape(QFrame::HLine);
    Line1_->setFrameShadow(QFrame::Plain);
    Line1_->setLineWidth(1);
    QPalette lineColour = Line1_->palette();
    lineColour.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    // Set for the disabled group as well, so the line keeps its dark blue while its panel is
    // disabled.
    lineColour.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    Line1_->setPalette(lineColour);
    // This first text is not only a placeholder: Form_Load hands it to AcercaDe::Carga, so the
    // label must exist with this text before Form_Load runs.
    txtAct_ = new QLabel(QString::fromUtf8("Actualización al "), SSPanel1_);
    txtAct_->setObjectName(QStringLiteral("txtAct"));
    txtAct_->setAlignment(Qt::AlignCenter);
    txtAct_->setTextFormat(Qt::PlainText);
    auto* panelLayout = new QVBoxLayout(SSPanel1_);
    panelLayout->addWidget(Text3_);
    panelLayout->addWidget(Text1_);
    panelLayout->addWidget(Line1_);
    panelLayout->addWidget(txtAct_);
    // Disabled, as the texts under it: they stay legible on the grey (CajasLegibles).
    SSPanel1_->setEnabled(false);

    txtVersion_ = new QLabel(this);
    txtVersion_->setObjectName(QStringLiteral("txtVersion"));
    txtVersion_->setAlignment(Qt::AlignCenter);
    txtVersion_->setTextFormat(Qt::PlainText);
    // Disabled like the panel, with its text set later from the loaded values.
    txtVersion_->setEnabled(false);

    cmdAceptar_ = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdAceptar_->setObjectName(QStringLiteral("cmdAceptar"));
    // Default, so Enter presses it.
    cmdAceptar_->setDefault(true);
    connect(cmdAceptar_, &QPushButton::clicked, this, [this] { cmdAceptar_Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAceptar_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1_);
    layout->addWidget(SSPanel1_);
    layout->addWidget(txtVersion_);
    layout->addLayout(buttons);

    // A fixed dialog: its size cannot be changed by the user.
    setFixedSize(QSize(Twips::toPixelsX(5475, this), Twips::toPixelsY(3870, this)).expandedTo(minimumSizeHint()));
    // The load runs last, once every label it fills exists.
    Form_Load(state);
}

void frmAcercade::Form_Load(ProgramState& state)
{
    // Carga gets the database, the form number and the label's current text; its version and
    // update texts then replace the two labels.
    const AcercaDe valores = AcercaDe::Carga(state.db(), state.gFormulario, txtAct_->text().toStdString());
    txtVersion_->setText(QString::fromStdString(valores.version));
    txtAct_->setText(QString::fromStdString(valores.actualizacion));
}

void frmAcercade::cmdAceptar_Click()
{
    // The screen factory is told first, and only then does the modal loop end with Accepted.
    ScreenFactory::unloadSelf(this);
    done(QDialog::Accepted);
}

// Escape and the close box both end with Accepted, like the button.
void frmAcercade::reject() { cmdAceptar_Click(); }
