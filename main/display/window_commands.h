// What a display window runs for each command it carries out: one routine
// per command, named after it and reached from the command's record
// (CommandRecord::window). The routines stand above the window: they call
// the window and its parts. The start and end steps that every command goes
// through are the executor's (WindowExecutor::RunFunction).
#pragma once

#include "display/run_step.h"

class FormSub;

namespace window_commands {

RunStep projectInit(FormSub &f);                 // Project Init
RunStep fileOpenImage(FormSub &f);               // File Open Image
RunStep fileRetrieveImage(FormSub &f);           // File Retrieve Image
RunStep fileOpenMap(FormSub &f);                 // File Open Map
RunStep fileRetrieveMap(FormSub &f);             // File Retrieve Map
RunStep fileOpenIdrisiVector(FormSub &f);        // File Open Idrisi Vector
RunStep fileRetrieveIdrisiVector(FormSub &f);    // File Retrieve Idrisi Vector
RunStep fileOpenArcInfoGen(FormSub &f);          // File Open ArcInfo Gen
RunStep fileRetrieveArcInfoGen(FormSub &f);      // File Retrieve ArcInfo Gen
RunStep fileOpenArcViewShape(FormSub &f);        // File Open ArcView Shape
RunStep fileRetrieveArcViewShape(FormSub &f);    // File Retrieve ArcView Shape
RunStep fileOpenIdrisiImage(FormSub &f);         // File Open Idrisi Image
RunStep fileRetrieveIdrisiImage(FormSub &f);     // File Retrieve Idrisi Image
RunStep fileOpenErdasImage(FormSub &f);          // File Open Erdas Image
RunStep fileRetrieveErdasImage(FormSub &f);      // File Retrieve Erdas Image
RunStep fileNewBitmap(FormSub &f);               // File New Bitmap
RunStep fileNewText(FormSub &f);                 // File New Text
RunStep fileNewMap(FormSub &f);                  // File New Map
RunStep fileNewProject(FormSub &f);              // File New Project
RunStep fileSaveProject(FormSub &f);             // File Save Project
RunStep fileClose(FormSub &f);                   // File Close
RunStep filePrint(FormSub &f);                   // File Print
RunStep fileExit(FormSub &f);                    // File Exit
RunStep fileOpenData(FormSub &f);                // File Open Data
RunStep viewCursor(FormSub &f);                  // View Cursor
RunStep viewCoordinates(FormSub &f);             // View Coordinates
RunStep editUndo(FormSub &f);                    // Edit Undo
RunStep editCut(FormSub &f);                     // Edit Cut
RunStep editCopy(FormSub &f);                    // Edit Copy
RunStep editPaste(FormSub &f);                   // Edit Paste
RunStep editDelete(FormSub &f);                  // Edit Delete
RunStep viewZoomIn(FormSub &f);                  // View Zoom In
RunStep viewZoomOut(FormSub &f);                 // View Zoom Out
RunStep viewPanDynamic(FormSub &f);              // View Pan Dynamic
RunStep viewZoomFeature(FormSub &f);             // View Zoom Feature
RunStep viewRedraw(FormSub &f);                  // View Redraw
RunStep drawPoint(FormSub &f);                   // Draw Point
RunStep drawLine(FormSub &f);                    // Draw Line
RunStep drawRegion(FormSub &f);                  // Draw Region
RunStep drawBox(FormSub &f);                     // Draw Box
RunStep drawText(FormSub &f);                    // Draw Text
RunStep drawFill(FormSub &f);                    // Draw Fill
RunStep drawLabels(FormSub &f);                  // Draw Labels
RunStep drawMapPoint(FormSub &f);                // Draw Map Point
RunStep drawMapLine(FormSub &f);                 // Draw Map Line
RunStep drawMapRegion(FormSub &f);               // Draw Map Region
RunStep batchPlay(FormSub &f);                   // Batch Play
RunStep optionsDefineWindowSize(FormSub &f);     // Options Define Window Size
RunStep fileOpenText(FormSub &f);                // File Open Text
RunStep fileRetrieveText(FormSub &f);            // File Retrieve Text
RunStep fileSaveText(FormSub &f);                // File Save Text
RunStep fileOpenTable(FormSub &f);               // File Open Table
RunStep fileOpenBitmap(FormSub &f);              // File Open Bitmap
RunStep fileRetrieveBitmap(FormSub &f);          // File Retrieve Bitmap
RunStep fileSaveBitmap(FormSub &f);              // File Save Bitmap
RunStep drawBitmap(FormSub &f);                  // Draw Bitmap
RunStep batchEdit(FormSub &f);                   // Batch Edit
RunStep viewZoomImage(FormSub &f);               // View Zoom Image
RunStep viewZoomLatLong(FormSub &f);             // View Zoom Lat/Long
RunStep viewZoomPrevious(FormSub &f);            // View Zoom Previous
RunStep viewPanUp(FormSub &f);                   // View Pan Up
RunStep viewPanDown(FormSub &f);                 // View Pan Down
RunStep viewPanLeft(FormSub &f);                 // View Pan Left
RunStep viewPanRight(FormSub &f);                // View Pan Right
RunStep viewGraphImageSeries(FormSub &f);        // View Graph Image Series
RunStep viewGraphMapData(FormSub &f);            // View Graph Map Data
RunStep viewGraphDataRow(FormSub &f);            // View Graph Data Row
RunStep viewGraphDataColumn(FormSub &f);         // View Graph Data Column
RunStep viewGraphHistogram(FormSub &f);          // View Graph Histogram
RunStep fileOpenFilm(FormSub &f);                // File Open Film
RunStep drawLegendFromExistingFile(FormSub &f);  // Draw Legend From Existing File
RunStep drawLegendEqualIntervals(FormSub &f);    // Draw Legend Equal Intervals
RunStep drawLegendUniqueValues(FormSub &f);      // Draw Legend Unique Values
RunStep drawLegendPercentiles(FormSub &f);       // Draw Legend Percentiles
RunStep drawLegendQuartiles(FormSub &f);         // Draw Legend Quartiles
RunStep drawLegendLogarithmic(FormSub &f);       // Draw Legend Logarithmic
RunStep drawColorbar(FormSub &f);                // Draw Colorbar

}  // namespace window_commands
