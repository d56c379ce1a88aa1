#pragma once

class QDialog;
class QWidget;

namespace ko::client {

/// What the title bar of a fixed dialog offers: never minimise or maximise.
enum class TitleButtons { None, Close };

/// Makes `dialog` a dialog of its present size hint that cannot be resized, minimised or
/// maximised, centred on its screen every time it is shown. Call it once its controls exist.
void makeFixedDialog(QDialog &dialog, TitleButtons buttons);

/// Moves `window` to the centre of its screen's available area.
void centreOnScreen(QWidget &window);

} // namespace ko::client
