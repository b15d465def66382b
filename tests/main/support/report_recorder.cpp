/*
 * Collects what the message sink receives into function-local statics that last for the whole test
 * program: installReportRecorder binds the sink so that each box becomes either one count of
 * NotImplemented or one Report, in call order.
 */
#include "report_recorder.h"

#include "core/error_reporter.h"
#include "core/language.h"

std::vector<Report> &reports() {
    static std::vector<Report> list;
    return list;
}

int &notImplementedCalls() {
    static int count = 0;
    return count;
}

void installReportRecorder() {
    messageSink.bind({[](const QString &title, const QString &text, MessageIcon icon) {
                          // A box without an icon and titled "Message" is counted as a
                          // NotImplemented call, not recorded as a report.
                          if (icon == MessageIcon::None && title == QLatin1String("Message")) {
                              ++notImplementedCalls();
                              return;
                          }
                          // "Error =  message" NewLine "Routine =  label", or the message alone.
                          const QString errorIs = GetText(8400) + u' ';
                          const QString routineIs = NewLine() + GetText(8401) + u' ';
                          // The last routine prefix is taken, so a message that itself holds that
                          // prefix still comes back whole.
                          const qsizetype split = text.lastIndexOf(routineIs);
                          if (text.startsWith(errorIs) && split >= 0)
                              reports().push_back({text.mid(errorIs.size(), split - errorIs.size()),
                                                   text.mid(split + routineIs.size()),
                                                   true});
                          else
                              reports().push_back({text, {}, false});
                      },
                      [] {}});
}
