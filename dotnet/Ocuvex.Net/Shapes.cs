using System;
using System.Collections.Generic;

namespace Ocuvex
{
    /// <summary>Which contrast <see cref="Image.FindShape"/> accepts.</summary>
    public enum ShapePolarity
    {
        /// <summary>0: the contrast as in the model.</summary>
        Same = 0,
        /// <summary>1: the whole contrast may be reversed (a dark part where the model is
        /// light).</summary>
        Whole = 1,
        /// <summary>2: each point's contrast may be reversed.</summary>
        Each = 2,
    }

    /// <summary>Where a model's shape lies in an image (<see cref="Image.FindShape"/>): the
    /// model's centre, its turn and scale, and the score.</summary>
    public struct Pose
    {
        /// <summary>A pose of the given values.</summary>
        /// <param name="x">Column of the model's centre in the image.</param>
        /// <param name="y">Line of the model's centre in the image.</param>
        /// <param name="angle">Turn in degrees, counter-clockwise on the screen.</param>
        /// <param name="scale">Scale, above 0.</param>
        /// <param name="score">Score, 0..1.</param>
        public Pose(double x, double y, double angle, double scale, double score = 1)
        {
            X = x;
            Y = y;
            Angle = angle;
            Scale = scale;
            Score = score;
        }

        /// <summary>Column of the model's centre ((width - 1) / 2, (height - 1) / 2) in the
        /// image.</summary>
        public double X { get; }

        /// <summary>Line of the model's centre in the image.</summary>
        public double Y { get; }

        /// <summary>Turn in degrees: the turn cv::getRotationMatrix2D makes, counter-clockwise on
        /// the screen.</summary>
        public double Angle { get; }

        /// <summary>Scale of the model in the image.</summary>
        public double Scale { get; }

        /// <summary>Mean cosine between the model's and the image's gradient directions,
        /// 0..1.</summary>
        public double Score { get; }

        /// <summary>Maps points in place from the model's pixels into the image by this pose
        /// (transformPoints), or back from the image into the model's pixels.</summary>
        /// <param name="modelWidth">The model's pixels per line.</param>
        /// <param name="modelHeight">The model's lines.</param>
        /// <param name="x">The points' columns, changed in place.</param>
        /// <param name="y">The points' lines, changed in place.</param>
        /// <param name="inverse">False: model to image; true: image to model.</param>
        public void TransformPoints(int modelWidth, int modelHeight, double[] x, double[] y,
                                    bool inverse = false)
        {
            if (x == null) throw new ArgumentNullException(nameof(x));
            if (y == null) throw new ArgumentNullException(nameof(y));
            if (x.Length != y.Length)
                throw new ArgumentException("x and y hold one value per point each", nameof(y));
            OcuvexException.Check("transformPoints",
                                  Native.transformPoints(new[] { X, Y, Angle, Scale }, modelWidth,
                                                         modelHeight, inverse ? 1 : 0, x.Length,
                                                         x, y));
        }
    }

    public sealed partial class Image
    {
        /// <summary>Every place where <paramref name="model"/>'s shape appears in this image
        /// (findShape), turned and scaled, strongest first, with its pose to a fraction of a
        /// pixel. Both images of type 0 or 16.</summary>
        /// <param name="model">A picture of the part, cut close around it, never
        /// changed.</param>
        /// <param name="angleStart">The first angle searched, degrees.</param>
        /// <param name="angleExtent">The angles searched, 0..360 degrees from
        /// angleStart.</param>
        /// <param name="scaleMin">The smallest scale searched.</param>
        /// <param name="scaleMax">The largest scale searched, at most 4.</param>
        /// <param name="minScore">The least score kept, above 0 and at most 1.</param>
        /// <param name="polarity">The contrast accepted.</param>
        /// <param name="capacity">At most this many; null for all.</param>
        public IReadOnlyList<Pose> FindShape(Image model, double angleStart = 0,
                                             double angleExtent = 360, double scaleMin = 1,
                                             double scaleMax = 1, double minScore = 0.7,
                                             ShapePolarity polarity = ShapePolarity.Same,
                                             int? capacity = null)
        {
            Live();
            if (model == null) throw new ArgumentNullException(nameof(model));
            long mh;
            int mw, mht, mt;
            model.CopyValues(out mh, out mw, out mht, out mt);
            double[] poses = null;
            int n = Search("findShape", capacity, (int room, out int count) => {
                poses = Room(5 * room);
                return Native.findShape(ref handle, ref width, ref height, ref type, ref mh,
                                        ref mw, ref mht, ref mt, angleStart, angleExtent,
                                        scaleMin, scaleMax, minScore, (int)polarity, room, poses,
                                        out count);
            });
            var found = new Pose[n];
            for (int i = 0; i < n; i++)
                found[i] = new Pose(poses[5 * i], poses[5 * i + 1], poses[5 * i + 2],
                                    poses[5 * i + 3], poses[5 * i + 4]);
            return found;
        }
    }
}
