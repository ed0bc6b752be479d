#pragma once
// The player list of the combo boxes: "Player 1" to "Player 8", each with its
// swatch colour from the built-in palette.

#include <QComboBox>

// Replaces the items with the eight players, after a first item for no
// player (language text 271, white) when `withNoPlayer` is set. With that
// item, item 0 means no player and item k player k - 1; without it item k is
// player k. Each item carries its colour value; a combo box that does not
// yet draw swatches gets the default swatch style.
void FillPlayerCombo(QComboBox* combo, bool withNoPlayer);
