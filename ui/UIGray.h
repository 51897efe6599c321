#pragma once
// Switches images to one shared gray material and back to their default material.
#include "engine/Object.h"

class Image;
class Material;

class UIGray {
public:
    // The shared material of the "Custom/UI-Gray" shader, made on first use. Without the shader,
    // "null" goes to the engine log and the answer is null (the next call looks again).
    static Material* GetGrayMat();
    // The image shows the gray material (none when the shader is missing); null images are ignored.
    static void SetUIGray(Image* img);
    // The image goes back to the default material.
    static void Recovery(Image* img);

private:
    static WeakRef<Material> grayMat;
};
