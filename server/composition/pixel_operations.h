/*
 * Declares a target's implementation of IZelTitleRenderHelper_2 on top of state that it borrows.
 * The public overrides come in forms for a rectangle, a field and the whole frame, with separate
 * ones for sources that need conversion. The private templates and mixing helpers take the drawing
 * step or the mixer method as an argument, so that one routine can serve several overrides. The
 * object has no state of its own besides three references.
 */
#pragma once

#include "interfaces/title_interfaces.h"
#include "server/composition/frame_buffers.h"
#include "server/composition/image_components.h"
#include "server/target/target_properties.h"

namespace zeltv {

// The types in which the converting operations can keep a frame.
bool CanConvertFrameTo(CTitleShotDataType type);

// The target's own pixel operations: each checks its arguments, finds its place in the frames and makes one call of an
// image component. They take no lock, because the bands call them side by side on rectangles that do not overlap.
class CPixelOperations : public IZelTitleRenderHelper_2 {
public:
    // Stores the references and copies nothing, so the image components, the buffers and the
    // properties must all outlive this object.
    CPixelOperations(const ImageComponents& image, CFrameBuffers& buffers, const CTargetProperties& properties)
        : m_Image(image), m_Buffers(buffers), m_Properties(properties) {}

    STDMETHODIMP ClearRect(LONG x0, LONG y0, LONG x1, LONG y1) override;
    STDMETHODIMP UnpremultiplyRect(LONG x0, LONG y0, LONG x1, LONG y1) override;
    // The field comes before the corners. All five parameters are LONG, so arguments in the wrong
    // order still compile.
    STDMETHODIMP ClearRectField(LONG field, LONG x0, LONG y0, LONG x1, LONG y1) override;
    STDMETHODIMP UnpremultiplyRectField(LONG field, LONG x0, LONG y0, LONG x1, LONG y1) override;
    STDMETHODIMP CopyRect(LONG field, LONG x0, LONG y0, LONG x1, LONG y1, BYTE* buff, LONG cb, LONG stride,
                          CTitleShotDataType type, LONG alpha) override;
    STDMETHODIMP BlendRect(LONG field, LONG x0, LONG y0, LONG x1, LONG y1, BYTE* buff, LONG cb, LONG stride,
                           CTitleShotDataType type, LONG alpha) override;
    STDMETHODIMP CopyRectWithAlpha(LONG field, LONG x0, LONG y0, LONG x1, LONG y1, BYTE* buff, LONG cb, LONG stride,
                                   CTitleShotDataType type, LONG alpha) override;
    STDMETHODIMP ScaleFrame() override;
    STDMETHODIMP ClearFrame() override;
    STDMETHODIMP UnpremultiplyFrame() override;
    STDMETHODIMP ScaleField(LONG field) override;
    STDMETHODIMP ClearField(LONG field) override;
    STDMETHODIMP UnpremultiplyField(LONG field) override;
    STDMETHODIMP BlendFieldFromBuffer(LONG field, BYTE* buff, LONG cb, LONG stride, CTitleShotDataType type,
                                      LONG alpha) override;
    // Has the same parameter list as CopyRect, so the compiler does not notice when one is called
    // in place of the other.
    STDMETHODIMP CopyRectConvert(LONG field, LONG x0, LONG y0, LONG x1, LONG y1, BYTE* buff, LONG cb, LONG stride,
                                 CTitleShotDataType type, LONG alpha) override;
    STDMETHODIMP BlendRectConvert(LONG field, LONG x0, LONG y0, LONG x1, LONG y1, BYTE* buff, LONG cb, LONG stride,
                                  CTitleShotDataType type, LONG alpha) override;

private:
    // An incomplete type is enough here, because the private methods take it only by const
    // reference.
    struct Source;
    using Mix = ImageComponents::Mix;
    using MixConvert = decltype(&IZelTitleMixerConvert::CopyConvert);

    // The drawing step is a template parameter taken by value, so a lambda with captures can be
    // passed directly. The template can be instantiated only where its body is visible.
    template <class Draw>
    HRESULT InRect(LONG field, const Rect& rect, CTitleShotDataType frameType, Draw draw);
    template <class Draw>
    HRESULT InDeviceFrame(LONG field, Draw draw);

    HRESULT MixRect(Mix mix, LONG field, const Rect& rect, const Source& source, LONG alpha);
    // Any method passed as mix must have exactly the signature of
    // IZelTitleMixerConvert::CopyConvert, from which the pointer type is taken.
    HRESULT ConvertRect(MixConvert mix, LONG field, const Rect& rect, const Source& source, LONG alpha);
    // Being const does not keep it from changing the frames, which arrive by non-const reference.
    HRESULT CopyThroughBgra(CFrames& frames, const Canvas& canvas, const SourceLines& source, LONG alpha) const;
    HRESULT Scale(LONG field);

    // References cannot be rebound, so an object stays tied to what it was built with and cannot
    // be assigned.
    const ImageComponents& m_Image;
    CFrameBuffers& m_Buffers;
    const CTargetProperties& m_Properties;
};

}  // namespace zeltv
