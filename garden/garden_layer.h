// The layout with the garden's objects on it, kept as one picture between
// frames: redrawn only where the garden changed, so a frame costs one copy
// however many objects stand in the garden.
#pragma once

// Draws what bgManager->DrawBackground() and garden->DrawObjects() draw, in
// the same drawing state, pixel for pixel. Falls back to drawing them one by
// one where the kept picture can't stand for them (a layout that doesn't
// cover the whole screen opaquely, alpha below 1, a scale, a viewport).
void DrawGardenScene();

// Lets the kept picture go; the next DrawGardenScene draws it anew.
void DropGardenLayer();
