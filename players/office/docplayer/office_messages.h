#pragma once
// The window messages of docplayer's main form, posted by its link threads
// and by the form itself.
namespace docplayer {

constexpr int kMsgStartPlay = 0x0464;     // TMainForm.StartPlayMsg, LParam below
constexpr int kMsgSlideControl = 0x0467;  // TMainForm.SlideControlMsg
constexpr int kMsgFitPlayWindow = 0x0468; // TMainForm.FitPlayWindowMsg

constexpr long kStartPlayPlay = 0;
constexpr long kStartPlayFit = 1;
constexpr long kStartPlayLanguage = 2;  // WParam: the language id
constexpr long kStartPlayEdit = 3;      // WParam: at most 0 off, above 0 on
constexpr long kStartPlayToBack = -1;
constexpr long kStartPlayStop = -2;
constexpr long kStartPlayEnd = -3;

// $0467 LParams of a presentation; WParam 757 with LParam = step is a zoom.
constexpr long kSlideControlerParent = 0;
constexpr long kSlideControlerList = 1;
constexpr long kSlideControlerCurrent = 2;
constexpr long kSlideControlerClose = -1;
constexpr long kSlidePrevious = 10;
constexpr long kSlideNext = 11;
constexpr long kSlideGoto = 12;  // WParam + 1 is the slide
constexpr long kZoomCommand = 757;

}  // namespace docplayer
