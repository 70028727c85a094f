"""Creates EKS-tagged instances with CPU figures, Kubernetes-tagged volumes and described network
interfaces in a local moto server through boto3. No EKS API is used: the checks never call it.

Usage: moto_eks_fixture.py ENDPOINT. Every client targets ENDPOINT (a 127.0.0.1 address) with
dummy credentials. Prints the ids of what it made as JSON."""
import json
import sys

import boto3

from moto_cloudwatch import put_datapoint

endpoint = sys.argv[1]
assert endpoint.startswith("http://127.0.0.1:"), endpoint
session = boto3.session.Session(
    aws_access_key_id="testing", aws_secret_access_key="testing", region_name="us-east-1"
)
ec2 = session.client("ec2", endpoint_url=endpoint)
cloudwatch = session.client("cloudwatch", endpoint_url=endpoint)


def node(instance_type, tags, cpu=None):
    tag_list = [{"Key": k, "Value": v} for k, v in tags.items()]
    instance = ec2.run_instances(ImageId="ami-12345678", MinCount=1, MaxCount=1, InstanceType=instance_type,
                                 TagSpecifications=[{"ResourceType": "instance", "Tags": tag_list}])
    instance_id = instance["Instances"][0]["InstanceId"]
    if cpu is not None:
        put_datapoint(cloudwatch, "AWS/EC2", "CPUUtilization", "InstanceId", instance_id, cpu)
    return instance_id


web = {"eks:cluster-name": "prod", "eks:nodegroup-name": "web"}
ids = {
    "web_m": node("m5.large", web, 1.0),
    "web_c": node("c5.large", web, 0.0),
    "web_t": node("t3.medium", web, 3.0),
    "api": node("m5.large", {"eks:cluster-name": "prod", "eks:nodegroup-name": "api", "Team": "core"}, 50.0),
    "plain": node("m5.large", {"Name": "not-a-node"}, 0.0),
    # Launched just now: CloudWatch holds no datapoint for it yet.
    "fresh": node("m5.large", {"eks:cluster-name": "prod", "eks:nodegroup-name": "batch", "Team": "data"}),
}

ids["pv"] = ec2.create_volume(Size=20, AvailabilityZone="us-east-1a", VolumeType="gp3", TagSpecifications=[
    {"ResourceType": "volume", "Tags": [{"Key": "kubernetes.io/created-for/pvc/name", "Value": "data"}]}])["VolumeId"]
ec2.create_volume(Size=5, AvailabilityZone="us-east-1a", VolumeType="gp2")

# Address blocks of the mock's own in-memory network: records only, nothing connects to them.
vpc = ec2.create_vpc(CidrBlock="10.0.0.0/16")["Vpc"]["VpcId"]
subnet = ec2.create_subnet(VpcId=vpc, CidrBlock="10.0.1.0/24", AvailabilityZone="us-east-1a")["Subnet"]["SubnetId"]


def interface(description):
    return ec2.create_network_interface(SubnetId=subnet, Description=description)["NetworkInterface"][
        "NetworkInterfaceId"]


ids["eni_described"] = interface("Amazon EKS prod")
ids["eni_tagged"] = interface("plain")
ec2.create_tags(Resources=[ids["eni_tagged"]], Tags=[{"Key": "kubernetes.io/cluster/prod", "Value": "owned"}])
interface("unrelated")

print(json.dumps(ids))
