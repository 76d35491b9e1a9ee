/*
 * Decodes GIF bytes into a list of frame textures, lays a quad flat on the floor under the main
 * camera and swaps the quad's texture as time passes. The start-up step fills the frame list
 * before it builds the quad, because the quad's material takes its first texture from that list.
 * Playback then rests on a playing flag, a frame index and a timer, which the frame update
 * advances and the control operations set. With no frames decoded, playback cannot start.
 */
#include "FloorGifPlayer.h"

#include "platform/services/Collider.h"
#include "platform/services/Material.h"
#include "platform/services/Primitives.h"
#include "platform/services/Shader.h"

using platform::Material;
using platform::Ref;
using platform::Shader;
using platform::Vector3;

namespace {

using S = FloorGifPlayerSettings;
constexpr auto kSettings = platform::SettingsTable<S>(
    platform::Setting<&S::gifData>("gifData", "=== GIF データ ==="),
    platform::Setting<&S::quadSize>("quadSize", "=== 表示設定 ===", "", platform::AtLeast(0)),
    platform::Setting<&S::floorOffset>("floorOffset", "", "", platform::AtLeast(0)),
    platform::Setting<&S::followPlayer>("followPlayer"),
    platform::Setting<&S::playOnStart>("playOnStart", "=== 再生制御 ==="),
    // Any value: 0 freezes the animation, a negative one never advances it.
    platform::Setting<&S::speedMultiplier>("speedMultiplier"), platform::Setting<&S::loop>("loop"));

// Why decoding stopped, as the warning line names it.
const char* ReasonText(GifDecoder::StopReason reason) {
    switch (reason) {
        case GifDecoder::StopReason::Complete:
            return "完了";
        case GifDecoder::StopReason::CutOff:
            return "ファイルが途中で切れています";
        case GifDecoder::StopReason::OverFrameBudget:
            return "フレーム数が上限を超えました";
        case GifDecoder::StopReason::OverPixelBudget:
            return "フレームの総画素数が上限を超えました";
        case GifDecoder::StopReason::CanvasTooLarge:
            return "画面サイズが大きすぎます";
        case GifDecoder::StopReason::NotAGif:
            return "GIF ではありません";
        case GifDecoder::StopReason::OutOfMemory:
            return "メモリが足りません";
    }
    // Reached only by a value outside the cases above; it keeps the warning text valid.
    return "";
}

// Frames may have been left out whenever decoding did not reach the trailer: one warning that
// names the frames decoded, the images the file holds and why decoding stopped.
void WarnIfIncomplete(GifDecoder::StopReason reason, std::size_t frames, std::size_t images) {
    if (reason == GifDecoder::StopReason::Complete) return;
    platform::LogWarning(platform::Format(
        "[FloorGifPlayer] GIF の画像 {1} 枚のうち {0} フレームだけをデコードしました（{2}）。",
        frames, images, ReasonText(reason)));
}

// Blend factors in the renderer's numbering.
constexpr int kBlendSrcAlpha = 5;
constexpr int kBlendOneMinusSrcAlpha = 10;

}  // namespace

std::span<const platform::SettingInfo> FloorGifPlayer::EditorSettings() {
    return kSettings;
}

void FloorGifPlayer::OnStart() {
    if (!gifData) {
        platform::LogError(
            "[FloorGifPlayer] gifData が未設定です。GIF ファイルの拡張子を .bytes に変えて "
            "TextAsset として登録してください。");
        return;
    }
    GifDecoder::DecodeResult decoded = GifDecoder::DecodeWithReason(gifData->Bytes());
    frames = std::move(decoded.frames);
    // The list is now set but empty, which is why the playback methods test for both unset and
    // empty. No quad is built in this case.
    if (frames->empty()) {
        platform::LogError("[FloorGifPlayer] GIF のデコードに失敗しました（フレーム数 0）。");
        WarnIfIncomplete(decoded.reason, 0, decoded.imagesInFile);
        return;
    }
    platform::LogInfo(platform::Format("[FloorGifPlayer] デコード完了: {0}フレーム",
                                       static_cast<int>(frames->size())));
    // A partial decode is still played with the frames it gave; the warning is the only
    // difference.
    WarnIfIncomplete(decoded.reason, frames->size(), decoded.imagesInFile);
    CreateQuad();
    if (playOnStart) Play();
}

void FloorGifPlayer::CreateQuad() {
    platform::SceneObject& object = platform::CreatePrimitiveQuad(GetWorld());
    object.SetName("FloorGif");
    platform::Transform& t = object.GetTransform();
    t.SetParent(&GetTransform(), true);
    // A quarter turn about X lays the upright quad flat. Rotation and scale are local, so the
    // parent's own rotation and scale also affect the picture.
    t.SetLocalRotation(platform::Quaternion::Euler(90.0f, 0.0f, 0.0f));
    t.SetLocalScale(Vector3(quadSize, quadSize, 1.0f));

    // The quad is only a picture; left in place, the primitive's collider would take part in
    // physics and ray hits.
    Ref<platform::Collider> collider = object.GetComponent<platform::Collider>();
    if (collider) GetWorld().Destroy(collider);

    quad = t;
    quadRenderer = object.GetComponent<platform::Renderer>();

    // The first shader found wins. If none is found, no material is made and the quad keeps the
    // one it was created with.
    Ref<Shader> shader = Shader::Find(platform::ShaderRegistry::kPipelineUnlit);
    if (!shader) shader = Shader::Find("Sprites/Default");
    if (!shader) shader = Shader::Find("Unlit/Transparent");
    if (shader) {
        Material& material = platform::AssetStore::Create<Material>(shader);
        // These properties belong to shaders that have a surface type setting; a shader without it
        // skips the whole block.
        if (material.HasProperty("_Surface")) {
            material.SetFloat("_Surface", 1.0f);
            material.SetFloat("_Blend", 0.0f);
            material.SetOverrideTag("RenderType", "Transparent");
            material.SetInt("_SrcBlend", kBlendSrcAlpha);
            material.SetInt("_DstBlend", kBlendOneMinusSrcAlpha);
            // Without depth writes, and drawn in the transparent queue, the quad does not hide
            // things behind its see-through pixels.
            material.SetInt("_ZWrite", 0);
            material.SetRenderQueue(Shader::kTransparentQueue);
            material.EnableKeyword("_SURFACE_TYPE_TRANSPARENT");
            material.EnableKeyword("_ALPHAPREMULTIPLY_ON");
        }
        material.SetMainTexture((*frames)[0].texture);
        if (quadRenderer) quadRenderer->SetMaterial(material);
    }
    // Places the quad once even when followPlayer is off.
    UpdateQuadPosition();
}

void FloorGifPlayer::UpdateQuadPosition() {
    platform::Camera* camera = GetWorld().MainCamera();
    if (!quad || !camera) return;
    const Vector3 head = camera->GetTransform().Position();
    // Only x and z come from the head; the height is this object's own plus floorOffset. With the
    // head at (1.2, 1.6, -0.5), this object at height 0 and an offset of 0.01, the quad goes to
    // (1.2, 0.01, -0.5).
    quad->SetPosition(Vector3(head.x, GetTransform().Position().y + floorOffset, head.z));
}

// The index is not checked here: callers must pass one within a non-empty frame list.
void FloorGifPlayer::ShowFrame(int index) {
    if (!quadRenderer) return;
    if (Material* material = quadRenderer->GetMaterial().Get())
        material->SetMainTexture((*frames)[static_cast<std::size_t>(index)].texture);
}

void FloorGifPlayer::OnUpdate() {
    // Returning here also stops the quad from following the head while playback is paused or
    // stopped.
    if (!isPlaying || !frames || frames->empty()) return;
    if (followPlayer) UpdateQuadPosition();

    // At most one frame is advanced per update, and the time left over is carried on. With a
    // multiplier of 2, updates of 0.02 s and a delay of 0.1 s, the timer reads 0.04, 0.08, then
    // 0.12: the frame changes and 0.02 remains.
    frameTimer += FrameTime() * speedMultiplier;
    const float delay = (*frames)[static_cast<std::size_t>(currentFrame)].delay;
    if (frameTimer < delay) return;
    frameTimer -= delay;
    ++currentFrame;
    if (currentFrame >= static_cast<int>(frames->size())) {
        if (loop) {
            currentFrame = 0;
        } else {
            // Steps back to the last valid index, e.g. from 3 to 2 with three frames. That frame
            // is already on display, so nothing needs to be shown again.
            isPlaying = false;
            currentFrame = static_cast<int>(frames->size()) - 1;
            return;
        }
    }
    ShowFrame(currentFrame);
}

// Always restarts from the first frame, and reactivates the quad in case Stop has hidden it.
// Before decoding has finished it does nothing.
void FloorGifPlayer::Play() {
    if (!frames || frames->empty()) return;
    currentFrame = 0;
    frameTimer = 0.0f;
    isPlaying = true;
    ShowFrame(0);
    if (quad) quad->GetSceneObject().SetActive(true);
}

// Hides the quad, whereas Pause leaves the current frame visible.
void FloorGifPlayer::Stop() {
    isPlaying = false;
    if (quad) quad->GetSceneObject().SetActive(false);
}

// Index and timer are kept, so Resume continues partway through the same frame.
void FloorGifPlayer::Pause() {
    isPlaying = false;
}

void FloorGifPlayer::Resume() {
    if (frames && !frames->empty()) isPlaying = true;
}

// The decoded textures are released here along with the component. The list is still unset if no
// GIF data was given, and a frame may lack a texture.
void FloorGifPlayer::OnDestroy() {
    if (!frames) return;
    for (const auto& frame : *frames)
        if (frame.texture) GetWorld().Destroy(frame.texture);
}
