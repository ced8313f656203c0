#pragma once

class QWidget;

// Puts a window in its working place, sizes in twips as the screens give them: normal
// window state, then left, top, height and width of the whole window, frame included. A
// place past the top-left corner of the screen's free area puts no more than the frame's
// border there.
// Under X11 the window manager has the last word on where a window goes.
void PosicionaForm(QWidget* formulario, int izquierda, int arriba, int alto, int ancho);
